// ValidatedInputFieldBase<T>: an input field that knows whether its text is valid. Auto tests
// (predicates over the text) run on every change; manual tests of type T run only when asked
// (ValidatedInputField: predicates; AsyncValidatedInputField: asynchronous predicates). Their
// results combine into IsValid, with events when it changes and two optional indicator objects.
//
//   auto field = go->AddComponent<ValidatedInputField>();
//   field->AddValidityTest([](const std::string& t) { return !t.empty(); });
//   field->SetShowOnInvalid(warningIcon);            // before the first frame
//   Subscription s = field->OnValidityChanged().Subscribe([](bool valid) { ... });
//
// Set-up runs in InGameAwake (when created: the result views, the text-change handler) and
// InGameStart (before the first frame: the indicators, and a first validity that is always
// announced, OnValid or OnInvalid then OnValidityChanged). A manual verdict holds only for the
// text it was computed on (LastManualValue): once the text differs, the manual tests count as
// passed until they run again. A character limit of 0 means no limit.
//
// Thread rule: main thread only; the events may be subscribed to from any thread.
// A copy (see GameObject::Instantiate) takes the settings, the tests and their results; its
// indicators are re-pointed into the copied tree, so a copied field shows its own alert.
// Ownership: a component of its object; the indicator objects are references, not owned.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Utf16.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/InputField.h"

namespace TovixTools::Widgets {

template <typename T>
class ValidatedInputFieldBase : public Platform::InputField {
 public:
  using AutoTest = std::function<bool(const std::string&)>;

  // A live view of one list of test results: reads and writes go to the field's stored results.
  // Valid while the field exists.
  class ResultsCollection final {
   public:
    explicit ResultsCollection(std::vector<bool>& results) : results_(&results) {}

    [[nodiscard]] std::size_t Count() const noexcept { return results_->size(); }
    [[nodiscard]] bool operator[](std::size_t index) const { return results_->at(Check(index)); }
    void Set(std::size_t index, bool value) { (*results_)[Check(index)] = value; }
    [[nodiscard]] auto begin() const { return results_->cbegin(); }
    [[nodiscard]] auto end() const { return results_->cend(); }

    void Add(bool value) { results_->push_back(value); }
    void Clear() { results_->clear(); }
    [[nodiscard]] bool Contains(bool value) const { return IndexOf(value) >= 0; }
    void CopyTo(std::vector<bool>& array, std::size_t arrayIndex) const {
      if (arrayIndex > array.size() || array.size() - arrayIndex < results_->size())
        throw Platform::ArgumentException("The destination array is too small.", "array");
      std::copy(results_->begin(), results_->end(), array.begin() + static_cast<std::ptrdiff_t>(arrayIndex));
    }
    bool Remove(bool value) {
      auto index = IndexOf(value);
      if (index < 0) return false;
      RemoveAt(static_cast<std::size_t>(index));
      return true;
    }
    [[nodiscard]] std::ptrdiff_t IndexOf(bool value) const {
      auto it = std::find(results_->begin(), results_->end(), value);
      return it == results_->end() ? -1 : std::distance(results_->begin(), it);
    }
    void Insert(std::size_t index, bool value) {
      if (index > results_->size()) throw Platform::ArgumentOutOfRangeException("index");
      results_->insert(results_->begin() + static_cast<std::ptrdiff_t>(index), value);
    }
    void RemoveAt(std::size_t index) { results_->erase(results_->begin() + static_cast<std::ptrdiff_t>(Check(index))); }
    [[nodiscard]] bool IsReadOnly() const noexcept { return false; }

   private:
    std::size_t Check(std::size_t index) const {
      if (index >= results_->size()) throw Platform::ArgumentOutOfRangeException("index");
      return index;
    }
    std::vector<bool>* results_;
  };

  // The indicator objects (optional); read at start.
  void SetShowOnValid(std::shared_ptr<Platform::GameObject> object) { showOnValid_ = std::move(object); }
  void SetShowOnInvalid(std::shared_ptr<Platform::GameObject> object) { showOnInvalid_ = std::move(object); }

  virtual void AddValidityTest(AutoTest test) {
    autoValidityTests_.push_back(std::move(test));
    autoTestResults_.push_back(true);
  }
  virtual void AddManualValidityTest(T test) {
    manualValidityTests_.push_back(std::move(test));
    manualTestResults_.push_back(true);
  }

  [[nodiscard]] bool IsValid() const noexcept { return isValid_; }
  [[nodiscard]] const std::optional<std::string>& LastManualValue() const noexcept { return lastManualValue_; }
  // Live views of the stored results; missing until the component is created in play.
  [[nodiscard]] std::optional<ResultsCollection> AutoTestResults() const { return *autoResultsView_; }
  [[nodiscard]] std::optional<ResultsCollection> ManualTestResults() const { return *manualResultsView_; }

  // True when the text differs from LastManualValue (or none is recorded), else whether every
  // stored manual result passed.
  [[nodiscard]] bool LastManualResult() const {
    if (!lastManualValue_ || Text() != *lastManualValue_) return true;
    return AllTrue(manualTestResults_);
  }

  // With at least one auto test: IsValid = the auto tests (run now) and LastManualResult.
  bool UpdateAutoValidity() {
    if (!autoValidityTests_.empty()) SetIsValid(RunAutoValidity() && LastManualResult());
    return isValid_;
  }

  [[nodiscard]] Platform::ControlEvent<>& OnValid() noexcept { return onValid_; }
  [[nodiscard]] Platform::ControlEvent<>& OnInvalid() noexcept { return onInvalid_; }
  [[nodiscard]] Platform::ControlEvent<bool>& OnValidityChanged() noexcept { return onValidityChanged_; }
  [[nodiscard]] Platform::ControlEvent<>& OnHitCharacterLimit() noexcept { return onHitCharacterLimit_; }
  [[nodiscard]] Platform::ControlEvent<const std::string&>& OnChangedPreVal() noexcept { return onChangedPreVal_; }
  [[nodiscard]] Platform::ControlEvent<const std::string&>& OnChangedPostVal() noexcept { return onChangedPostVal_; }

 protected:
  ValidatedInputFieldBase() = default;
  // A copy takes the settings, the tests and their last results; the result views and the
  // subscriptions are its own, made by its Awake and Start.
  ValidatedInputFieldBase(const ValidatedInputFieldBase&) = default;

  void RemapReferences(const Platform::ReferenceMap& map) override {
    InputField::RemapReferences(map);
    map.Remap(showOnValid_, showOnInvalid_, onValid_, onInvalid_, onValidityChanged_, onHitCharacterLimit_,
              onChangedPreVal_, onChangedPostVal_);
  }

  void Awake() override {
    InputField::Awake();
    InGameAwake();
  }
  void Start() override {
    InputField::Start();
    InGameStart();
  }

  virtual void InGameAwake() {
    autoResultsView_->emplace(autoTestResults_);
    manualResultsView_->emplace(manualTestResults_);
    valueChangedToken_ = ValueChangedEvent().Subscribe([this](const std::string& text) { OnValueChanged(text); });
  }

  virtual void InGameStart() {
    auto valid = Exists(showOnValid_) ? showOnValid_ : nullptr;
    auto invalid = Exists(showOnInvalid_) ? showOnInvalid_ : nullptr;
    if (valid || invalid) {
      indicatorToken_ = onValidityChanged_.Subscribe([valid, invalid](bool isValid) {
        if (valid && valid->Exists()) valid->SetActive(isValid);
        if (invalid && invalid->Exists()) invalid->SetActive(!isValid);
      });
    }
    bool first = RunAutoValidity() && LastManualResult();
    isValid_ = !first;
    SetIsValid(first);
  }

  // The text-change handler: OnChangedPreVal, the auto tests, OnChangedPostVal.
  virtual void OnValueChanged(const std::string& text) {
    onChangedPreVal_.Raise(text);
    UpdateAutoValidity();
    onChangedPostVal_.Raise(text);
  }

  // Announces typing at the character limit, then lets the field take or refuse the character.
  void Append(char32_t c) override {
    if (CharacterLimit() > 0 && Platform::Utf16Length(Text()) >= static_cast<std::size_t>(CharacterLimit()))
      onHitCharacterLimit_.Raise();
    InputField::Append(c);
  }

  void SetIsValid(bool valid) {
    if (valid == isValid_) return;
    isValid_ = valid;
    if (valid)
      onValid_.Raise();
    else
      onInvalid_.Raise();
    onValidityChanged_.Raise(valid);
  }
  void SetLastManualValue(std::optional<std::string> value) { lastManualValue_ = std::move(value); }

  // Runs every auto test on the text (all of them, also after one failed), stores each outcome
  // in its slot, and answers their AND. A test that throws ends the run with its error.
  bool RunAutoValidity() {
    bool result = true;
    const std::string text = Text();
    for (std::size_t i = 0; i < autoValidityTests_.size(); ++i) {
      auto test = autoValidityTests_[i];
      bool outcome = test(text);
      if (i < autoTestResults_.size()) autoTestResults_[i] = outcome;
      result = result && outcome;
    }
    return result;
  }

  [[nodiscard]] static bool AllTrue(const std::vector<bool>& results) {
    return std::all_of(results.begin(), results.end(), [](bool r) { return r; });
  }

  std::vector<AutoTest> autoValidityTests_;
  std::vector<bool> autoTestResults_;
  std::vector<T> manualValidityTests_;
  std::vector<bool> manualTestResults_;

 private:
  static bool Exists(const std::shared_ptr<Platform::GameObject>& object) { return object && object->Exists(); }

  std::shared_ptr<Platform::GameObject> showOnValid_;
  std::shared_ptr<Platform::GameObject> showOnInvalid_;
  bool isValid_ = true;
  std::optional<std::string> lastManualValue_;
  Platform::NotCopied<std::optional<ResultsCollection>> autoResultsView_;
  Platform::NotCopied<std::optional<ResultsCollection>> manualResultsView_;
  Platform::ControlEvent<> onValid_;
  Platform::ControlEvent<> onInvalid_;
  Platform::ControlEvent<bool> onValidityChanged_;
  Platform::ControlEvent<> onHitCharacterLimit_;
  Platform::ControlEvent<const std::string&> onChangedPreVal_;
  Platform::ControlEvent<const std::string&> onChangedPostVal_;
  Platform::NotCopied<Platform::Subscription> valueChangedToken_;
  Platform::NotCopied<Platform::Subscription> indicatorToken_;
};

}  // namespace TovixTools::Widgets

// DateTimeFieldBaseScript<TValue,TEvent>: a field that shows one optional date (or date and time)
// as text and lets the user change it only through a native picker, never by typing. The
// concrete fields fix the value type, the text format and the picker (DateFieldScript,
// DateAndTimeFieldScript).
//
//   auto birth = go->GetComponent<DateFieldScript>();
//   birth->SetValue(role->BirthDate());          // text "12/25/2026", OnValueChanged raised
//   birth->InvalidateOnEmpty();                  // invalid colour while there is no date
//   Subscription s = birth->OnValueChanged().Subscribe([](std::optional<DateTime> d) { Store(d); });
//   birth->MakeTextOnly();                       // read-only display: no pick button any more
//
// The first input field and the first button in the object or its children are found when the
// component wakes; a click on the button awaits Pick() and takes the picked value, while a
// cancelled pick changes nothing. Setting the value it already holds (for the offset type: the
// same instant, whatever the offset) does nothing. A failure of the picker call itself is not
// caught here: it reaches the unhandled-failure sink.
// Thread rule: main thread only; the pick awaits on the main thread. Ownership: a component; it
// shares the field and the button of its own tree.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/Text.h"

namespace Kelvora::App::UI {

namespace internal {
inline bool SameValue(const Platform::DateTime& a, const Platform::DateTime& b) { return a == b; }
// One instant at two offsets is the same value (DateTimeOffset's own == also compares the offset).
inline bool SameValue(const Platform::DateTimeOffset& a, const Platform::DateTimeOffset& b) {
  return a.UtcDateTime() == b.UtcDateTime();
}
inline std::string ValueText(const Platform::DateTime& value, std::string_view format) {
  return value.ToString(format);
}
// The clock time at the value's own offset.
inline std::string ValueText(const Platform::DateTimeOffset& value, std::string_view format) {
  return value.ClockDateTime().ToString(format);
}
}  // namespace internal

template <typename TValue, typename TEvent>
class DateTimeFieldBaseScript : public Platform::Component {
 public:
  [[nodiscard]] const std::optional<TValue>& Value() const noexcept { return val_; }
  void SetValue(std::optional<TValue> value) {
    if (!value && !val_) return;
    if (value && val_ && internal::SameValue(*value, *val_)) return;
    val_ = std::move(value);
    if (field_) field_->SetText(val_ ? internal::ValueText(*val_, Format()) : std::string());
    onValueChanged_.Raise(val_);
  }

  [[nodiscard]] bool IsValid() const noexcept { return isValid_; }
  // Stores the validity and colours the pick button's target graphic, on every call.
  void SetIsValid(bool value) {
    isValid_ = value;
    if (button_ && button_->TargetGraphic())
      button_->TargetGraphic()->SetColor(value ? Settings::DefaultColor : Settings::InvalidColor);
  }

  [[nodiscard]] TEvent& OnValueChanged() noexcept { return onValueChanged_; }

  // From now on the validity follows the value: valid exactly while there is one.
  void InvalidateOnEmpty() {
    std::weak_ptr<Platform::Component> self = std::static_pointer_cast<Platform::Component>(shared_from_this());
    tokens_->push_back(onValueChanged_.Subscribe([this, self](const std::optional<TValue>&) {
      if (self.lock()) SetIsValid(val_.has_value());
    }));
    SetIsValid(val_.has_value());
  }

  // Removes the pick button (its graphic and the button) and lets the text field take input;
  // the value can still be set by code.
  void MakeTextOnly() {
    if (button_) {
      if (const auto graphic = button_->TargetGraphic()) Platform::Destroy(graphic);
      Platform::Destroy(button_);
      button_.reset();
    }
    if (field_) {
      field_->SetInteractable(true);
      if (const auto& text = field_->TextComponent()) text->SetRaycastTarget(true);
    }
  }

  [[nodiscard]] const std::shared_ptr<Platform::InputField>& Field() const noexcept { return field_; }
  [[nodiscard]] const std::shared_ptr<Platform::Button>& PickButton() const noexcept { return button_; }

  // The text format of the value ("d", "f").
  [[nodiscard]] virtual std::string_view Format() const = 0;
  // The user's pick: success with the value, failure when cancelled.
  [[nodiscard]] virtual Platform::Task<Data::TryResult<TValue>> Pick() = 0;

 protected:
  DateTimeFieldBaseScript() = default;
  DateTimeFieldBaseScript(const DateTimeFieldBaseScript& other)
      : Platform::Component(other), onValueChanged_(other.onValueChanged_), val_(other.val_), isValid_(other.isValid_) {}

  void Awake() override {
    const auto owner = Owner();
    field_ = owner->template GetComponentInChildren<Platform::InputField>(true);
    button_ = owner->template GetComponentInChildren<Platform::Button>(true);
    if (field_) field_->SetInteractable(false);
    if (button_) {
      std::weak_ptr<DateTimeFieldBaseScript> self =
          std::static_pointer_cast<DateTimeFieldBaseScript>(shared_from_this());
      tokens_->push_back(button_->OnClick().Subscribe([self] {
        if (!self.expired()) Platform::Forget(PickSequence(self));
      }));
    }
  }

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(onValueChanged_);
  }

 private:
  static Platform::Task<> PickSequence(std::weak_ptr<DateTimeFieldBaseScript> self) {
    auto picking = self.lock();
    if (!picking) co_return;
    auto pick = picking->Pick();
    picking.reset();
    const Data::TryResult<TValue> picked = co_await std::move(pick);
    const auto field = self.lock();
    if (!field || !picked.success) co_return;
    field->SetValue(picked.value);
  }

  TEvent onValueChanged_;
  std::shared_ptr<Platform::Button> button_;
  std::shared_ptr<Platform::InputField> field_;
  std::optional<TValue> val_;
  bool isValid_ = true;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI

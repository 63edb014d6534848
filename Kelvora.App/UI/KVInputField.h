// KVInputField: the validated text field of every form. Its limits, placeholder and alert
// texts come from the field row of its object (through the FieldScript on the same object);
// every validity test may carry an alert, shown in the field's bubble while the test fails.
//
//   email->AddAlertedValidityTest(IsAddress, KVInputField::DbKey::InvalidAlert);  // deferred
//   email->SetMinCharacters(3);                                                     // deferred
//   Subscription s = email->OnEndValidEdit().Subscribe([](const std::string& t) { Store(t); });
//
// Deferred calls (the alerted tests, SetMinCharacters, SetMaxCharacters, SetReadOnly) wait until the row has
// arrived and then run in call order, before the row's own minimum; once the creation
// sequence is over they run at once. A field that is read-only when created is a display
// field for life: its text truncates, its FieldScript is removed, and every deferred call is
// dropped. A failing deferred call stops the queue there (reported as an unhandled failure).
// A row without a maximum length leaves the field without a limit and logs one warning.
//
// At every end of edit the text is trimmed (and empty rich-text tag pairs removed), the bubble
// hides, OnEndEdit and then, when valid, OnEndValidEdit are raised, and focus moves to the
// selectable below after Tab or the keyboard's done key; a field with an edit button locks
// itself again instead. Losing focus to a control tagged "KeepInputAlive" keeps the edit.
//
// Thread rule: main thread only (the event subscriptions from any thread).
// Ownership: a component of the field's object; the bubble, edit button and toggle are
// children of that object.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/OnScreenKeyboard.h"
#include "TovixTools.Widgets/AsyncValidatedInputField.h"

namespace Kelvora::App::UI {

class InputFieldMessageScript;

class KVInputField : public TovixTools::Widgets::AsyncValidatedInputField, public IPermissionedUI {
 public:
  // The keys of a field row's texts in its JSON value.
  enum class DbKey { Template = 0, NoSuggestions = 1, MinAlert = 2, InvalidAlert = 3, ExistsAlert = 4, NoneExistsAlert = 5 };
  PLATFORM_NESTED_ENUM_NAMES(DbKey, Template, NoSuggestions, MinAlert, InvalidAlert, ExistsAlert, NoneExistsAlert)

  KVInputField() = default;
  KVInputField(const KVInputField& other);

  // Template settings.
  bool trim = true;
  bool addEditButton = false;
  bool addRichTextControls = false;
  // The edit button made at start (or none) and the field's bubble.
  std::shared_ptr<Platform::Button> editButton;
  std::shared_ptr<InputFieldMessageScript> message;

  // At once: an auto test without alert.
  void AddValidityTest(AutoTest test) override;
  // Deferred: an auto test whose alert is the row's text of key.
  void AddAlertedValidityTest(AutoTest test, DbKey key);
  // Deferred: a manual test whose alert is the row's text of key.
  void AddAlertedManualValidityTest(TovixTools::Widgets::AsyncValidityTest test, DbKey key);
  void AddAlertedManualValidityTest(std::function<bool(const std::string&)> test, DbKey key);
  // Deferred: a test that the text has at least n characters, alerted with the row's MinAlert.
  void SetMinCharacters(int minCharacters);
  // Deferred: the character limit, set after the row's own maximum so that it wins (0: none).
  void SetMaxCharacters(int maxCharacters);
  // Deferred: read-only or editable (a field with an edit button is locked when made editable).
  void SetReadOnly(bool value);
  // Deferred: runs the action once the row's own limits are on the field (its maximum and
  // minimum, after every deferred call made so far); at once after the creation sequence.
  void CallWhenLimitsSet(std::function<void()> action);
  // Without View the object is hidden; with it shown, and read-only without Edit.
  void SetPermissions(Client::PermissionsFlags permissions) override;

  // The row's text of key (parsed once); none without a row, JSON value or entry.
  [[nodiscard]] std::optional<std::string> GetDbFieldValue(DbKey key);
  [[nodiscard]] int MinCharacters() const noexcept { return minCharacters_; }
  [[nodiscard]] const std::shared_ptr<Client::Tables::DbFieldMaster>& DbField() const noexcept { return dbField_; }

  [[nodiscard]] Platform::ControlEvent<const std::string&>& OnEndEdit() noexcept { return onEndEdit_; }
  [[nodiscard]] Platform::ControlEvent<const std::string&>& OnEndValidEdit() noexcept { return onEndValidEdit_; }

  // The alerts of the tests, at the tests' indices.
  [[nodiscard]] const std::vector<std::string>& AutoTestFailMessages() const noexcept { return autoTestFailMessages_; }
  [[nodiscard]] const std::vector<std::string>& ManualTestFailMessages() const noexcept {
    return manualTestFailMessages_;
  }

  // Shared by all fields: the keyboard last opened, and whether a Tab press is being turned
  // into a move to the next field (true for one frame).
  [[nodiscard]] static std::shared_ptr<Platform::OnScreenKeyboard> LastKeyboard() { return lastKeyboard_.lock(); }
  [[nodiscard]] static bool Tabbed() noexcept { return tabbed_; }
  // "<([a-z])></\1>": an opening tag of one letter followed at once by its own closing tag.
  [[nodiscard]] static const std::regex& EmptyTagRegex();

  void OnDeselect(const Platform::PointerEventData& data) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<KVInputField>(*this);
  }

 protected:
  void LateUpdate() override;
  void InGameAwake() override;
  void InGameStart() override;
  void OnValueChanged(const std::string& text) override;
  void RemapReferences(const Platform::ReferenceMap& map) override;

 private:
  using AsyncValidatedInputField::AddManualValidityTest;
  void AddAlertedValidityTest(AutoTest test, std::string alert);
  void CallAfterAwake(std::function<void()> action);
  void UpdateMessage(bool fromOnSelect);
  // Narrows the text viewport for a control added at its right.
  void AdjustText(const Platform::RectTransform& added);
  void ApplyReadOnly(bool value);
  void EndEdit(const std::string& text);
  void ToggleEditing();
  void ShowPassword(bool shown);
  void SelectBelow();

  Platform::Task<> CreationSequence();
  Platform::Routine StartSequence();
  Platform::Routine LockNextFrame();
  Platform::Routine ClearTabbed();
  Platform::Routine SelectBelowAfterKeyboard(std::shared_ptr<Platform::OnScreenKeyboard> keyboard);

  std::vector<std::string> autoTestFailMessages_;
  std::vector<std::string> manualTestFailMessages_;
  // The deferred calls; none once the creation sequence has ended (then calls run at once).
  std::optional<std::vector<std::function<void()>>> afterAwakeActions_ = std::vector<std::function<void()>>{};
  bool displayOnly_ = false;
  bool started_ = false;  // the first validity is computed (not copied: a copy starts anew)
  Platform::ControlEvent<const std::string&> onEndEdit_;
  Platform::ControlEvent<const std::string&> onEndValidEdit_;
  int minCharacters_ = 0;
  std::shared_ptr<Client::Tables::DbFieldMaster> dbField_;
  std::optional<std::map<DbKey, std::string>> dbFieldValues_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;

  static std::weak_ptr<Platform::OnScreenKeyboard> lastKeyboard_;
  static bool tabbed_;
};

}  // namespace Kelvora::App::UI

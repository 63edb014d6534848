/*
 * Guides the choice of a new password from two matching entries to the last home screen. Start
 * sets the message and subscribes to both fields, and CheckValidEntry turns their validity into
 * what is visible. A confirm click passes a guard, then Confirm sets the password on the pool
 * behind a loading popup.
 */
#include "Kelvora.App.Screens/ResetPasswordScreenScript.h"

#include <string>
#include <utility>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::Screens {

void ResetPasswordScreenScript::Start() {
  const auto members = AppManager::Members();
  // CurrentData is asked for only when someone is signed in. No account, no temporary password and
  // an empty one all lead to an empty message.
  const auto account = members->SignedIn() ? members->CurrentData() : nullptr;
  const bool temporary = account && !account->TemporaryPassword().value_or("").empty();
  enterPasswordMessage->SetText(temporary ? TemporaryMessage : "");
  tokens_.push_back(passwordField->OnValidityChanged().Subscribe([this](bool) { CheckValidEntry(); }));
  tokens_.push_back(passwordConfirmField->OnValidityChanged().Subscribe([this](bool) { CheckValidEntry(); }));
  CheckValidEntry();
  StartRoutine(JudgeWhenRowsArrived());
}

// The fields may have been judged before their rows arrived, so both are judged again afterwards,
// the first one before its repeat.
Platform::Routine ResetPasswordScreenScript::JudgeWhenRowsArrived() {
  const auto arrived = [this] { return FieldRowsArrived({passwordField, passwordConfirmField}); };
  co_await Platform::WaitUntil(arrived);
  passwordField->UpdateAutoValidity();
  passwordConfirmField->UpdateAutoValidity();
  CheckValidEntry();
}

// With nothing valid the message shows and the button is hidden; with only the first entry valid
// both are hidden; with both valid only the button shows.
void ResetPasswordScreenScript::CheckValidEntry() {
  enterPasswordMessage->Owner()->SetActive(!passwordField->IsValid());
  if (confirmButton) confirmButton->SetActive(passwordField->IsValid() && passwordConfirmField->IsValid());
}

void ResetPasswordScreenScript::OnConfirmClicked() {
  if (confirming_) return;  // a second tap while the first is on its way
  confirming_ = true;
  Platform::Forget(Confirm());
}

Platform::Task<> ResetPasswordScreenScript::Confirm() {
  const Platform::ObjectHandle<ResetPasswordScreenScript> self(
      std::static_pointer_cast<ResetPasswordScreenScript>(shared_from_this()));
  const auto account = AppManager::Members()->CurrentData();
  // Read here because the field belongs to the main thread; the pool task gets its own string and
  // a shared hold on the account.
  std::string password = passwordField->Text();
  // Hashing takes a while: on the pool, so the frames go on; the row sends both changes.
  auto setting = Platform::Run([account, password = std::move(password)] { account->SetPassword(password); });
  auto loading = AppManager::Popups()->ShowLoading(std::move(setting), true);
  try {
    co_await std::move(loading);
  } catch (...) {
    // A failure reopens the guard so the user can try again, provided the screen still exists.
    // After success it stays closed, as the screen is being left.
    if (self) confirming_ = false;
    throw;
  }
  const auto screens = AppManager::Screens();
  co_await screens->LoadScreen(screens->LastHomeScreen());
}

}  // namespace Kelvora::App::Screens

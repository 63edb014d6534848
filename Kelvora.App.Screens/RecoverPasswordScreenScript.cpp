/*
 * Checks the two address entries and requests the recovery mail. Loading installs the tests and
 * subscriptions, then fills in an address passed as argument 0; a routine judges both fields again
 * once their rows have arrived. Each change ends in CheckValidEntry, which sets the button's
 * visibility. SendEmail validates once more, makes the request, and leads to SignIn through a
 * popup.
 */
#include "Kelvora.App.Screens/RecoverPasswordScreenScript.h"

#include <string>
#include <string_view>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::Screens {

using UI::KVInputField;

namespace {

// The member manager's refusal of an address no member role has.
constexpr std::string_view kNoMember = "No member role with the given email was found.";

}  // namespace

Platform::Task<> RecoverPasswordScreenScript::OnScreenLoaded(const Data::Args& data) {
  // Both tests are added before the address is filled in below, so that a prefilled address is
  // judged by them too.
  emailField->AddAlertedValidityTest(
      [](const std::string& text) { return AppManager::Emails()->IsValidAddress(text); },
      KVInputField::DbKey::InvalidAlert);
  emailField->AddAlertedManualValidityTest(
      [](const std::string& text) { return AppManager::Members()->CheckMemberExists(text); },
      KVInputField::DbKey::NoneExistsAlert);
  tokens_.push_back(emailField->OnValidityChanged().Subscribe([this](bool) { CheckValidEntry(); }));
  tokens_.push_back(emailConfirmField->OnValidityChanged().Subscribe([this](bool) { CheckValidEntry(); }));
  // A change of the repeated text is followed as well as a change of validity, so the button is
  // reconsidered after each processed edit.
  tokens_.push_back(emailConfirmField->OnChangedPostVal().Subscribe([this](const std::string&) { CheckValidEntry(); }));

  std::string address;
  if (Extensions::TryExtract(data, address, 0)) emailField->SetText(address);
  CheckValidEntry();
  StartRoutine(JudgeWhenRowsArrived());
  co_return;
}

Platform::Routine RecoverPasswordScreenScript::JudgeWhenRowsArrived() {
  const auto arrived = [this] { return FieldRowsArrived({emailField, emailConfirmField}); };
  co_await Platform::WaitUntil(arrived);
  // The first field goes first, because the confirmation's validity depends on it.
  emailField->UpdateAutoValidity();
  emailConfirmField->UpdateAutoValidity();
  CheckValidEntry();
}

// Two valid-looking addresses that differ keep the button hidden, since the confirmation is then
// not valid.
void RecoverPasswordScreenScript::CheckValidEntry() {
  if (sendEmailButton) sendEmailButton->SetActive(emailField->IsValid() && emailConfirmField->IsValid());
}

void RecoverPasswordScreenScript::OnSendEmailButtonClicked() { Platform::Forget(SendEmail()); }

Platform::Task<> RecoverPasswordScreenScript::SendEmail() {
  const Platform::ObjectHandle<RecoverPasswordScreenScript> self(
      std::static_pointer_cast<RecoverPasswordScreenScript>(shared_from_this()));
  // Local copies of the field and, below, its text keep the rest of the task independent of the
  // screen and of later typing.
  const auto email = emailField;
  const bool valid = co_await email->UpdateValidity();
  if (!self || !valid) co_return;
  const std::string address = email->Text();
  // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and the
  // recheck runs after it.
  bool vanished = false;
  try {
    auto recovering = AppManager::Popups()->ShowLoading(AppManager::Members()->RecoverPassword(address), true);
    co_await std::move(recovering);
  } catch (const Platform::KeyNotFoundException& e) {
    // The member went between the check and the request: the check's own alert, nothing sent.
    if (std::string_view(e.what()) != kNoMember) throw;
    vanished = true;
  }
  if (vanished) {
    if (self) {
      // Running the full check again lets the field raise its own alert for the missing member.
      // The user stays on this screen.
      auto recheck = email->UpdateValidity();
      co_await std::move(recheck);
    }
    co_return;
  }
  // Queued before the popup can start the load, so that SignIn receives the address. From here on
  // no member of the screen is used, and the popup's callback captures nothing, so both work even
  // if the screen has gone.
  AppManager::Screens()->AddScreenLoadSendData({address});
  auto popup = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  popup->Initialize(SentTitle, Platform::Format(SentText, address),
                    [] { Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::SignIn)); });
}

}  // namespace Kelvora::App::Screens

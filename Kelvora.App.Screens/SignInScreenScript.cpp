/*
 * Checks an address and a password with the member manager and signs the member in, revealing
 * controls as the entries become valid. Loading adds the tests and subscriptions, signs out a
 * current member, restores the address and judges the fields; a routine judges them again later.
 * Validity changes lead to CheckValidEntry, which shows or hides the button and the toggle. SignIn
 * repeats both checks before it calls the manager.
 */
#include "Kelvora.App.Screens/SignInScreenScript.h"

#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::Screens {

using UI::KVInputField;

namespace {

// The member manager's refusal of a password that does not verify.
constexpr std::string_view kWrongPassword = "The password is not correct.";

void SetShown(const std::shared_ptr<Platform::Component>& control, bool shown) {
  if (control && control->Owner()) control->Owner()->SetActive(shown);
}

}  // namespace

Platform::Task<> SignInScreenScript::OnScreenLoaded(const Data::Args& data) {
  const std::weak_ptr<KVInputField> email = emailField;
  emailField->AddAlertedManualValidityTest(
      [](const std::string& text) { return AppManager::Members()->CheckMemberExists(text); },
      KVInputField::DbKey::NoneExistsAlert);
  emailField->AddValidityTest([](const std::string& text) { return AppManager::Emails()->IsValidAddress(text); });
  // The password field shows only while the address is valid.
  const std::weak_ptr<Platform::GameObject> password = passwordField->Owner();
  tokens_.push_back(emailField->OnValidityChanged().Subscribe([password](bool valid) {
    // The pointer can outlive the scene object, so locking it is not enough and Exists is asked
    // too.
    if (const auto object = password.lock(); object && object->Exists()) object->SetActive(valid);
  }));
  tokens_.push_back(emailField->OnValidityChanged().Subscribe([this](bool) { CheckValidEntry(); }));
  passwordField->AddAlertedManualValidityTest(
      [email](const std::string& text) -> Platform::Task<bool> {
        // The address is read when the test runs, so the password is checked against the address
        // entered at that moment.
        const auto field = email.lock();
        return AppManager::Members()->CheckPassword(field ? field->Text() : std::string(), text);
      },
      KVInputField::DbKey::InvalidAlert);
  tokens_.push_back(passwordField->OnValidityChanged().Subscribe([this](bool) { CheckValidEntry(); }));
  tokens_.push_back(signInButton->OnClick().Subscribe(
      [this] { Platform::Forget(AppManager::Popups()->ShowLoading(SignIn(), true)); }));

  if (AppManager::Members()->SignedIn()) AppManager::Members()->SignOut();

  std::string address;
  if (Extensions::TryExtract(data, address, 0)) emailField->SetText(address);
  // The address test joined after the field's first verdict: judge the text shown now.
  emailField->UpdateAutoValidity();
  // Set directly, so that the first state does not depend on a validity change having been raised.
  SetShown(passwordField, emailField->IsValid());
  CheckValidEntry();
  StartRoutine(JudgeWhenRowsArrived());

  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData([email]() -> Data::Arg {
    const auto field = email.lock();
    return field ? field->Text() : std::string();
  });
  co_return;
}

Platform::Routine SignInScreenScript::JudgeWhenRowsArrived() {
  const auto arrived = [this] { return FieldRowsArrived({emailField, passwordField}); };
  // OnScreenLoaded may have judged the fields before their rows were there, so the same steps are
  // repeated once both have arrived.
  co_await Platform::WaitUntil(arrived);
  emailField->UpdateAutoValidity();
  passwordField->UpdateAutoValidity();
  SetShown(passwordField, emailField->IsValid());
  CheckValidEntry();
}

void SignInScreenScript::CheckValidEntry() {
  const bool valid = emailField->IsValid() && passwordField->IsValid();
  SetShown(signInButton, valid);
  SetShown(rememberToggle, valid);
}

Platform::Task<> SignInScreenScript::SignIn() {
  const Platform::ObjectHandle<SignInScreenScript> self(
      std::static_pointer_cast<SignInScreenScript>(shared_from_this()));
  // Local copies keep both fields usable across the waits, while self tells whether the screen
  // still exists.
  const auto email = emailField;
  const auto password = passwordField;
  // The address goes first, because the password test uses it.
  const bool emailValid = co_await email->UpdateValidity();
  if (!self || !emailValid) co_return;
  const bool passwordValid = co_await password->UpdateValidity();
  if (!self || !passwordValid) co_return;
  const bool remember = rememberToggle->IsOn();
  bool refused = false;
  try {
    co_await AppManager::Members()->SignIn(email->Text(), password->Text(), remember);
  } catch (const Platform::ArgumentException& e) {
    // The password changed between the check and the sign-in: the same alert as the check's.
    if (std::string_view(e.what()) != kWrongPassword) throw;
    // C++ does not allow co_await inside a catch block, so the refusal is only noted here and the
    // recheck follows after it. Exceptions with another message are thrown on.
    refused = true;
  }
  if (refused && self) {
    auto recheck = password->UpdateValidity();
    co_await std::move(recheck);
  }
}

void SignInScreenScript::OnForgotPasswordButtonClicked() {
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::RecoverPassword, {emailField->Text()}));
}

void SignInScreenScript::OnSignUpButtonClicked() {
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::SignUp));
}

}  // namespace Kelvora::App::Screens

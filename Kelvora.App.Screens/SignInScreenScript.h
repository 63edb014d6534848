// SignInScreenScript: the sign-in screen (scene SignIn). The password field shows once the
// address is valid; the sign-in button and the remember toggle once both fields are. Sign-in
// checks first that a member has the address, then the password, each shown as its field's
// alert, and then signs in through the member manager, remembered on the device when the
// toggle is on. Opening the screen signs out whoever is signed in.
//
//   Arguments: 0 (optional text): the address to fill in; anything else there is ignored.
//   Return data: the address typed.
//
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::Screens {

class SignInScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::KVInputField> emailField;
  std::shared_ptr<UI::KVInputField> passwordField;
  std::shared_ptr<Platform::Toggle> rememberToggle;
  std::shared_ptr<Platform::Button> signInButton;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  void CheckValidEntry();
  // Both fields fully validated (the member checks included), then the sign-in.
  [[nodiscard]] Platform::Task<> SignIn();
  void OnForgotPasswordButtonClicked();
  void OnSignUpButtonClicked();

 private:
  // Once the fields' rows are in: both fields judged again, and what follows from them.
  Platform::Routine JudgeWhenRowsArrived();
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens

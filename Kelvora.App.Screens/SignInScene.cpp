/*
 * Builds the sign-in scene: a root with the screen script, and the controls on its canvas. The two
 * fields, the toggle and the sign-in button are stored on the script, which wires them when the
 * screen loads, while the other two buttons are connected here and not stored.
 */
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/SignInScreenScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"

namespace Kelvora::App::Screens {

// SignIn
//   Canvas
//     Header
//     emailField, passwordField          validated fields (rows "email Field", "password Field")
//     rememberToggle, signInButton
//     forgotPasswordButton, signUpButton
void BuildSignInScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::SignIn);
  auto script = screen.root->AddComponent<SignInScreenScript>();
  // The second numbers of each pair keep the controls apart: this field spans 0.70 to 0.78 and the
  // password field 0.58 to 0.66, which leaves a gap of 0.04.
  script->emailField = UI::BuildInputField("emailField", screen.canvas, {0.1F, 0.7F}, {0.9F, 0.78F},
                                           {.contentType = Platform::ContentType::EmailAddress});
  script->passwordField = UI::BuildInputField("passwordField", screen.canvas, {0.1F, 0.58F}, {0.9F, 0.66F},
                                              {.contentType = Platform::ContentType::Password});
  script->rememberToggle = BuildToggle("rememberToggle", screen.canvas, {0.1F, 0.49F}, {0.9F, 0.55F}, "Remember me");
  script->signInButton = BuildButton("signInButton", screen.canvas, {0.1F, 0.38F}, {0.9F, 0.46F}, "Sign In");
  auto forgot = BuildButton("forgotPasswordButton", screen.canvas, {0.1F, 0.22F}, {0.9F, 0.29F}, "Forgot Password");
  forgot->OnClick().AddListener(script, &SignInScreenScript::OnForgotPasswordButtonClicked);
  auto signUp = BuildButton("signUpButton", screen.canvas, {0.1F, 0.12F}, {0.9F, 0.19F}, "Sign Up");
  signUp->OnClick().AddListener(script, &SignInScreenScript::OnSignUpButtonClicked);
}

}  // namespace Kelvora::App::Screens

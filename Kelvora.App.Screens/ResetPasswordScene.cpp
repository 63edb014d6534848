/*
 * Builds the new-password form: a message, two password fields with the second tied to the first,
 * and a confirm button. ResetPasswordScreenScript fills in the message and decides what is visible
 * when it starts.
 */
#include <memory>
#include <string>

#include "Kelvora.App.Screens/ResetPasswordScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/MemConfirmFieldScript.h"

namespace Kelvora::App::Screens {

// ResetPassword
//   Canvas
//     Header
//     enterPasswordMessage
//     passwordField, passwordConfirmField   the confirmation repeats the password
//     confirmButton
void BuildResetPasswordScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::ResetPassword);
  auto script = screen.root->AddComponent<ResetPasswordScreenScript>();
  // Created empty, because only the script's Start knows whether a temporary password is
  // outstanding.
  script->enterPasswordMessage =
      BuildLabel("enterPasswordMessage", screen.canvas, {0.1F, 0.76F}, {0.9F, 0.86F}, "", 28);
  // Used for both entries, so the repeat is treated as a password as well.
  const UI::InputFieldOptions password{.contentType = Platform::ContentType::Password};
  script->passwordField = UI::BuildInputField("passwordField", screen.canvas, {0.1F, 0.64F}, {0.9F, 0.72F}, password);
  script->passwordConfirmField =
      UI::BuildInputField("passwordConfirmField", screen.canvas, {0.1F, 0.52F}, {0.9F, 0.6F}, password);
  // The repeat entry: shown while the first field is valid, valid only while it repeats it.
  UI::AddMemInfoField<UI::MemConfirmFieldScript>(script->passwordConfirmField, {.required = true}, nullptr, nullptr,
                                                 [&](UI::MemConfirmFieldScript& repeat) {
                                                   // Links the repeat to the first entry, which
                                                   // therefore has to be built before it.
                                                   repeat.baseField = script->passwordField;
                                                 });
  auto confirm = BuildButton("confirmButton", screen.canvas, {0.1F, 0.38F}, {0.9F, 0.46F}, "Confirm");
  confirm->OnClick().AddListener(script, &ResetPasswordScreenScript::OnConfirmClicked);
  // The object is stored so that the script can hide the whole button until both entries are
  // valid.
  script->confirmButton = confirm->Owner();
}

}  // namespace Kelvora::App::Screens

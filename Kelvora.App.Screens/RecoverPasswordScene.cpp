/*
 * Builds the password recovery form: two address fields, the second tied to the first, and a send
 * button. Only objects and links are set up here; the address tests and the button's visibility
 * come from RecoverPasswordScreenScript.
 */
#include <memory>
#include <string>

#include "Kelvora.App.Screens/RecoverPasswordScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/MemConfirmFieldScript.h"

namespace Kelvora::App::Screens {

// RecoverPassword
//   Canvas
//     Header
//     emailField, emailConfirmField      the confirmation repeats the address
//     sendEmailButton
void BuildRecoverPasswordScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::RecoverPassword);
  auto script = screen.root->AddComponent<RecoverPasswordScreenScript>();
  // Both entries share these options, so they take the same kind of input.
  const UI::InputFieldOptions email{.contentType = Platform::ContentType::EmailAddress};
  script->emailField = UI::BuildInputField("emailField", screen.canvas, {0.1F, 0.7F}, {0.9F, 0.78F}, email);
  script->emailConfirmField =
      UI::BuildInputField("emailConfirmField", screen.canvas, {0.1F, 0.58F}, {0.9F, 0.66F}, email);
  // The repeat entry: shown while the first field is valid, valid only while it repeats it.
  UI::AddMemInfoField<UI::MemConfirmFieldScript>(script->emailConfirmField, {.required = true}, nullptr, nullptr,
                                                 [&](UI::MemConfirmFieldScript& repeat) {
                                                   // The confirmation compares itself with this field,
                                                   // so emailField must already be built when this
                                                   // runs.
                                                   repeat.baseField = script->emailField;
                                                 });
  auto send = BuildButton("sendEmailButton", screen.canvas, {0.1F, 0.44F}, {0.9F, 0.52F}, "Send Email");
  send->OnClick().AddListener(script, &RecoverPasswordScreenScript::OnSendEmailButtonClicked);
  // The script keeps the button's object, not the button, because CheckValidEntry shows and hides
  // it as a whole.
  script->sendEmailButton = send->Owner();
}

}  // namespace Kelvora::App::Screens

#include <memory>
#include <string>

#include "Kelvora.App.Screens/ResetPasswordScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/FieldTemplates.h"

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
  script->enterPasswordMessage =
      BuildLabel("enterPasswordMessage", screen.canvas, {0.1F, 0.76F}, {0.9F, 0.86F}, "", 28);
  const UI::InputFieldOptions password{.contentType = Platform::ContentType::Password};
  script->passwordField = UI::BuildInputField("passwordField", screen.canvas, {0.1F, 0.64F}, {0.9F, 0.72F}, password);
  script->passwordConfirmField =
      UI::BuildInputField("passwordConfirmField", screen.canvas, {0.1F, 0.52F}, {0.9F, 0.6F}, password);
  const std::weak_ptr<UI::KVInputField> first = script->passwordField;
  script->passwordConfirmField->AddAlertedValidityTest(
      [first](const std::string& text) {
        const auto field = first.lock();
        return field && text == field->Text();
      },
      UI::KVInputField::DbKey::InvalidAlert);
  script->passwordField->OnChangedPostVal().AddListener(
      script->passwordConfirmField, [](UI::KVInputField& confirm, const std::string&) { confirm.UpdateAutoValidity(); });
  auto confirm = BuildButton("confirmButton", screen.canvas, {0.1F, 0.38F}, {0.9F, 0.46F}, "Confirm");
  confirm->OnClick().AddListener(script, &ResetPasswordScreenScript::OnConfirmClicked);
  script->confirmButton = confirm->Owner();
}

}  // namespace Kelvora::App::Screens

/*
 * Builds the object tree of the new-role form and binds each input field to the methods that
 * display and store its value. The fields get positions 0 to 5 in turn; then the script is told
 * which of them to leave out of the prefill and which object to hide for organisations, and the
 * form's end comes last. No member data is read here: NewRoleScreenScript::OnScreenLoaded fills
 * the fields later from these bindings and lists.
 */
#include <memory>

#include "Kelvora.App.Screens/MemCreateSceneParts.h"
#include "Kelvora.App.Screens/NewRoleScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/MemEmailFieldScript.h"

namespace Kelvora::App::Screens {

using UI::MemInfoFieldScript;

// NewRole
//   Canvas
//     Header
//     roleNameField                                  not copied: starts as "New Role"
//     firstNameField, lastNameField, nicknameField   copied; the nickname not for organisations
//     emailField                                     copied; must be an address no member uses
//     tagLineField                                   not copied: starts empty
//     notFinishedMessage, confirmButton
void BuildNewRoleScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::NewRole);
  auto script = screen.root->AddComponent<NewRoleScreenScript>();
  const auto& canvas = screen.canvas;
  auto roleName = AddFormField<MemInfoFieldScript>(*script, "roleNameField", canvas, 0, {.required = true},
                                                   &MemInfoFieldScript::DisplayRoleName,
                                                   &MemInfoFieldScript::StoreRoleName);
  // The text has to be set here because the field is in dontCopyFields, so a fresh form is never
  // prefilled over it. OnScreenLoaded then stores it in the new role if it passes validation.
  roleName->Owner()->GetComponent<UI::KVInputField>()->SetText("New Role");
  AddFormField<MemInfoFieldScript>(*script, "firstNameField", canvas, 1, {.required = true},
                                   &MemInfoFieldScript::DisplayFirstName, &MemInfoFieldScript::StoreFirstName);
  AddFormField<MemInfoFieldScript>(*script, "lastNameField", canvas, 2, {.required = true},
                                   &MemInfoFieldScript::DisplayLastName, &MemInfoFieldScript::StoreLastName);
  // The empty options leave the nickname optional, unlike the names and the address. The pointer
  // is kept for the list of organisation-hidden objects below.
  auto nickname = AddFormField<MemInfoFieldScript>(*script, "nicknameField", canvas, 3, {},
                                                   &MemInfoFieldScript::DisplayNickname,
                                                   &MemInfoFieldScript::StoreNickname);
  const UI::InputFieldOptions email{.contentType = Platform::ContentType::EmailAddress};
  AddFormField<UI::MemEmailFieldScript>(*script, "emailField", canvas, 4, {.required = true},
                                        &UI::MemEmailFieldScript::DisplayEmail, &UI::MemEmailFieldScript::StoreEmail,
                                        {}, email);
  auto tagLine = AddFormField<MemInfoFieldScript>(*script, "tagLineField", canvas, 5, {},
                                                  &MemInfoFieldScript::DisplayTagLine,
                                                  &MemInfoFieldScript::StoreTagLine);
  // The script looks these up by pointer among its fields, so the list must hold the very
  // components that AddFormField returned. The next list holds owner objects instead, because
  // hiding works on the whole object.
  script->dontCopyFields = {roleName, tagLine};
  script->nonOrgOnlyFields = {nickname->Owner()};
  BuildFormEnd(*script, canvas, "Please fill in every field.", "Create Role");
}

}  // namespace Kelvora::App::Screens

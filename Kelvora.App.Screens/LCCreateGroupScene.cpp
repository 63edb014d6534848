/*
 * Builds the form on which a member creates an organisation together with its administrator. The
 * root object carries the screen script and the spheres picker; the kind dropdown takes form row 0
 * and five required fields take rows 1 to 5. Each field is made with one function to display its
 * value and one to store it, then placed in lists on the script that say which role it belongs to
 * and whether it is left uncopied.
 */
#include <memory>

#include "Kelvora.App.Screens/LC/LCCreateOrgScreenScript.h"
#include "Kelvora.App.Screens/MemCreateSceneParts.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/MemEmailFieldScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

using UI::MemInfoFieldScript;

// LCCreateGroup
//   Canvas
//     Header
//     memberTypeDropdown (Caption)  its row's OtherValueList: the membership types offered
//     orgNameField, orgEmailField   the organisation role (not copied)
//     firstNameField, lastNameField the administrator role (copied from the signed-in member)
//     adminEmailField               the administrator's address (not copied)
//     spheres                       the request's main sphere and sub-spheres
//     notFinishedMessage, confirmButton
void BuildLCCreateGroupScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LCCreateGroup);
  auto script = screen.root->AddComponent<LC::LCCreateOrgScreenScript>();
  const auto& canvas = screen.canvas;

  const auto [typeMin, typeMax] = FormRow(0);
  const auto type = UI::AnchoredChild("memberTypeDropdown", canvas, typeMin, typeMax);
  type->AddComponent<UI::FieldScript>();
  const auto background = type->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption = UI::AnchoredChild("Caption", type, {0.03F, 0}, {0.97F, 1})->AddComponent<UI::KVText>();
  caption->SetColor({1, 1, 1, 1});
  // The caption covers most of the row, so it must let pointer hits through to the image behind
  // it, which is the dropdown's target graphic.
  caption->SetRaycastTarget(false);
  script->memberTypeDropdown = type->AddComponent<UI::KVDropdown>();
  script->memberTypeDropdown->SetTargetGraphic(background);
  script->memberTypeDropdown->SetCaptionText(caption);
  // The one option added here is a prompt, so selecting it names no kind of organisation.
  script->memberTypeDropdown->AddOptions({"Choose a kind of organisation"});

  // One set of options serves both address fields; the members not named here keep their defaults.
  const UI::InputFieldOptions email{.contentType = Platform::ContentType::EmailAddress};
  auto orgName = AddFormField<MemInfoFieldScript>(*script, "orgNameField", canvas, 1, {.required = true},
                                                  &MemInfoFieldScript::DisplayOrgName, &MemInfoFieldScript::StoreOrgName);
  auto orgEmail = AddFormField<UI::MemEmailFieldScript>(*script, "orgEmailField", canvas, 2, {.required = true},
                                                        &UI::MemEmailFieldScript::DisplayEmail,
                                                        &UI::MemEmailFieldScript::StoreEmail, {}, email);
  auto first = AddFormField<MemInfoFieldScript>(*script, "firstNameField", canvas, 3, {.required = true},
                                                &MemInfoFieldScript::DisplayFirstName, &MemInfoFieldScript::StoreFirstName);
  auto last = AddFormField<MemInfoFieldScript>(*script, "lastNameField", canvas, 4, {.required = true},
                                               &MemInfoFieldScript::DisplayLastName, &MemInfoFieldScript::StoreLastName);
  // The display and store functions are the same as for orgEmail, so they do not tell the two
  // addresses apart; the lists below do, placing one with the organisation and the other with the
  // administrator.
  auto adminEmail = AddFormField<UI::MemEmailFieldScript>(*script, "adminEmailField", canvas, 5, {.required = true},
                                                          &UI::MemEmailFieldScript::DisplayEmail,
                                                          &UI::MemEmailFieldScript::StoreEmail, {}, email);
  // These two lists split the five fields without overlap: two for the organisation, three for the
  // administrator.
  script->groupFields = {orgName, orgEmail};
  script->adminFields = {first, last, adminEmail};
  // This list cuts across the other two: it leaves out just the first and last name, while the
  // administrator's address is in it along with both organisation fields.
  script->dontCopyFields = {orgName, orgEmail, adminEmail};

  const auto spheres = UI::AnchoredChild("spheres", canvas, {0.1F, 0.18F}, {0.9F, 0.32F});
  // The picker component sits on the root beside the screen script, while its controls are built
  // under the spheres object in the canvas.
  const auto picker = screen.root->AddComponent<UI::SpheresPickerScript>();
  UI::internal::BuildSpheresPickerControls(*picker, spheres);
  BuildFormEnd(*script, canvas, "Please choose a kind and spheres and fill in every field.", "Create Organisation");
}

}  // namespace Kelvora::App::Screens

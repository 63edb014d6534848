/*
 * Builds the sign-up scene in order: the screen root with its script, the form's rows, then the
 * message and button that end the form. The rows come from BuildMemberFormFields, which takes the
 * base type MemCreateScript, so that a form of another script derived from it can use the same
 * rows, with or without the address. The script has to exist first, because the fields are added
 * to it.
 */
#include <functional>
#include <memory>

#include "Kelvora.App.Screens/MemCreateSceneParts.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/SignUpScreenScript.h"
#include "Kelvora.App/UI/MemConfirmFieldScript.h"
#include "Kelvora.App/UI/MemEmailFieldScript.h"
#include "Kelvora.App/UI/MemPasswordFieldScript.h"

namespace Kelvora::App::Screens {

using UI::MemInfoFieldScript;

// SignUp
//   Canvas
//     Header
//     firstNameField, lastNameField, nicknameField    the first role's names
//     emailField                                      the role's address, free among members
//     passwordField, passwordConfirmField             the account's password, typed twice
//     notFinishedMessage, confirmButton
void BuildSignUpScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::SignUp);
  auto script = screen.root->AddComponent<SignUpScreenScript>();
  BuildMemberFormFields(*script, screen.canvas, true);
  BuildFormEnd(*script, screen.canvas, "Please fill in every field.", "Sign Up");
}

void BuildMemberFormFields(MemCreateScript& form, const std::shared_ptr<Platform::GameObject>& canvas,
                           bool withEmail) {
  // The running row number closes the gap when the address is left out: the password is row 4 with
  // it and row 3 without it.
  int row = 0;
  AddFormField<MemInfoFieldScript>(form, "firstNameField", canvas, row++, {.required = true},
                                   &MemInfoFieldScript::DisplayFirstName, &MemInfoFieldScript::StoreFirstName);
  AddFormField<MemInfoFieldScript>(form, "lastNameField", canvas, row++, {.required = true},
                                   &MemInfoFieldScript::DisplayLastName, &MemInfoFieldScript::StoreLastName);
  AddFormField<MemInfoFieldScript>(form, "nicknameField", canvas, row++, {}, &MemInfoFieldScript::DisplayNickname,
                                   &MemInfoFieldScript::StoreNickname);
  if (withEmail) {
    const UI::InputFieldOptions email{.contentType = Platform::ContentType::EmailAddress};
    AddFormField<UI::MemEmailFieldScript>(form, "emailField", canvas, row++, {.required = true},
                                          &UI::MemEmailFieldScript::DisplayEmail, &UI::MemEmailFieldScript::StoreEmail,
                                          {}, email);
  }
  const UI::InputFieldOptions password{.contentType = Platform::ContentType::Password};
  // No display function is passed for the password, only one that stores it. The returned script
  // is kept because the repeat field needs this field's input.
  auto first = AddFormField<UI::MemPasswordFieldScript>(form, "passwordField", canvas, row++, {.required = true},
                                                        nullptr, &UI::MemPasswordFieldScript::StorePassword, {},
                                                        password);
  // The lambda captures first by reference, so it may run only before this function returns. The
  // repeat field has no store function of its own; it gets the first field as its base.
  const std::function<void(UI::MemConfirmFieldScript&)> repeat = [&](UI::MemConfirmFieldScript& f) {
    f.baseField = first->Owner()->GetComponent<UI::KVInputField>();
  };
  AddFormField<UI::MemConfirmFieldScript>(form, "passwordConfirmField", canvas, row++, {.required = true}, nullptr,
                                          nullptr, repeat, password);
}

}  // namespace Kelvora::App::Screens

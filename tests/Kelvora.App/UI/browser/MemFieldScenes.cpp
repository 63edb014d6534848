// The member-data fields' scenes. "memfields": from the top, address lines 1 to 3, each the
// child of the one above (a line shows only while the line above holds text), then "Password"
// (at least 6 characters) and "Repeat", the repeat field of the password, shown only while the
// password is valid. Nothing is stored: the fields are bound to no store operation.
#include <memory>

#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/MemAddressFieldScript.h"
#include "Kelvora.App/UI/MemConfirmFieldScript.h"
#include "Kelvora.App/UI/MemPasswordFieldScript.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"

namespace Kelvora::App::Testing {
namespace {

using UI::MemAddressFieldScript;

const WidgetSceneRegistrar memFields("memfields", [](WidgetScene& scene) {
  for (const char* name : {"Address1", "Address2", "Address3", "Repeat"}) scene.Row(name);
  scene.Row("Password", {{"minCharacters", 6}, {"jsonValue", R"({"MinAlert": "At least {0} characters"})"}});

  const auto line1 = UI::BuildInputField("Address1", scene.canvas, {0.05F, 0.88F}, {0.95F, 0.96F});
  const auto line2 = UI::BuildInputField("Address2", scene.canvas, {0.05F, 0.78F}, {0.95F, 0.86F});
  const auto line3 = UI::BuildInputField("Address3", scene.canvas, {0.05F, 0.68F}, {0.95F, 0.76F});
  const auto third =
      UI::AddMemInfoField<MemAddressFieldScript>(line3, {}, &MemAddressFieldScript::DisplayAddress3, nullptr);
  const auto second =
      UI::AddMemInfoField<MemAddressFieldScript>(line2, {}, &MemAddressFieldScript::DisplayAddress2, nullptr,
                                                 [&](MemAddressFieldScript& field) { field.childField = third; });
  (void)UI::AddMemInfoField<MemAddressFieldScript>(line1, {}, &MemAddressFieldScript::DisplayAddress1, nullptr,
                                                   [&](MemAddressFieldScript& field) { field.childField = second; });

  const auto password = UI::BuildInputField("Password", scene.canvas, {0.05F, 0.48F}, {0.95F, 0.56F},
                                            {.contentType = Platform::ContentType::Password});
  const auto repeat = UI::BuildInputField("Repeat", scene.canvas, {0.05F, 0.38F}, {0.95F, 0.46F},
                                          {.contentType = Platform::ContentType::Password});
  (void)UI::AddMemInfoField<UI::MemPasswordFieldScript>(password, {}, nullptr, nullptr);
  (void)UI::AddMemInfoField<UI::MemConfirmFieldScript>(
      repeat, {.required = true}, nullptr, nullptr,
      [&](UI::MemConfirmFieldScript& field) { field.baseField = password; });

  scene.Show("line1", line1->Owner());
  scene.Show("line2", line2->Owner());
  scene.Show("line3", line3->Owner());
  scene.Show("password", password->Owner());
  scene.Show("repeat", repeat->Owner());
});

}  // namespace
}  // namespace Kelvora::App::Testing

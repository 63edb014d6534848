// The rich-text controls' scene. "richtext": an administrator's rich-text field "Notes" holding
// "make this bold" with its tool strip (the bold toggle above the field's right end), and an
// "Away" button below to leave the field. Prints "SELECTION anchor focus" when the field's
// selection changes and "TEXT text" when its text does.
#include <memory>
#include <string>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/RichTextControlsScript.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

const WidgetSceneRegistrar richText("richtext", [](WidgetScene& scene) {
  scene.members->adminMode = true;
  scene.Row("Notes", {{"maxCharacters", 400}});
  const auto notes = UI::BuildInputField("Notes", scene.canvas, {0.05F, 0.6F}, {0.95F, 0.7F},
                                         {.addRichTextControls = true, .richText = true});
  notes->SetText("make this bold");
  const auto strip = notes->Owner()->GetComponentInChildren<UI::RichTextControlsScript>(true);
  auto said = [](const std::string&, int anchor, int focus) {
    Platform::Testing::Say("SELECTION " + std::to_string(anchor) + " " + std::to_string(focus));
  };
  scene.Keep(notes->TextSelectionEvent().Subscribe(said));
  scene.Keep(notes->EndTextSelectionEvent().Subscribe(said));
  scene.Keep(notes->ValueChangedEvent().Subscribe([](const std::string& text) { Platform::Testing::Say("TEXT " + text); }));

  const auto away = UI::AnchoredChild("Away", scene.canvas, {0.05F, 0.3F}, {0.45F, 0.38F});
  away->AddComponent<Platform::Image>()->SetColor({0.8F, 0.8F, 0.8F, 1});
  away->AddComponent<Platform::Button>();

  scene.Show("notes", notes->Owner());
  scene.Show("bold", strip->boldToggle->Owner());
  scene.Show("away", away);
});

}  // namespace
}  // namespace Kelvora::App::Testing

// The validated field's scenes. "fields": from the top, "Name" (at least 3 characters, its alert
// from the row), "City" below it (where Tab and the keyboard's done key go from "Name"), "Role"
// with a suggestion list below it (prints "ROLE text" when an edit of it ends), and the
// multi-line "Notes" in a vertical layout that grows with its lines.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/InputSizeFitter.h"
#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

using UI::AnchoredChild;

const WidgetSceneRegistrar fields("fields", [](WidgetScene& scene) {
  scene.Row("Name", {{"minCharacters", 3}, {"jsonValue", R"({"MinAlert": "At least {0} characters"})"}});
  scene.Row("City");
  scene.Row("Role");
  scene.Row("Notes", {{"maxCharacters", 400}});

  const auto name = UI::BuildInputField("Name", scene.canvas, {0.05F, 0.88F}, {0.95F, 0.96F});
  const auto city = UI::BuildInputField("City", scene.canvas, {0.05F, 0.76F}, {0.95F, 0.84F});
  // City has to be built first, as the link points at the field itself. The link is set in one
  // direction only: nothing here leads from City back to Name.
  name->SetSelectOnDown(city);

  const auto role = UI::BuildInputField("Role", scene.canvas, {0.05F, 0.64F}, {0.95F, 0.72F});
  // The negative anchor hangs the box below the field at three times its height. Role spans 0.64
  // to 0.72 of the canvas, a height of 0.08, so the box reaches from 0.64 down to 0.40 and stays
  // clear of the Notes form, whose top is at 0.3.
  const auto box = AnchoredChild("Box", role->Owner(), {0, -3}, {1, 0});
  box->AddComponent<Platform::CanvasGroup>();
  const auto row = AnchoredChild("Row", box, {0, 0.7F}, {1, 1});
  row->AddComponent<Platform::Image>()->SetColor({1, 1, 1, 1});
  row->AddComponent<Platform::Button>();
  AnchoredChild("Label", row, {0.05F, 0}, {1, 1})->AddComponent<UI::KVText>()->SetColor({0.1F, 0.1F, 0.1F, 1});
  const auto suggestions = role->Owner()->AddComponent<UI::InputSuggestionScript>();
  suggestions->suggestionBox = box;
  suggestions->suggestionTemplate = row;
  // Finds the roles that begin with the typed text, ignoring case, and leaves the second argument
  // unused. "de" gives Designer and Developer, "dir" gives Director, and an empty text matches all
  // three.
  suggestions->Initialize([](const std::string& text, const std::string&) {
    std::vector<std::string> found;
    for (const std::string role : {"Designer", "Developer", "Director"})
      if (role.size() >= text.size() && std::equal(text.begin(), text.end(), role.begin(), [](char a, char b) {
            // std::tolower is undefined for negative values other than EOF, which bytes outside
            // ASCII can have where char is signed, hence the casts.
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }))
        found.push_back(role);
    return found;
  });
  scene.Keep(role->OnEndEdit().Subscribe([](const std::string& text) { Platform::Testing::Say("ROLE " + text); }));

  const auto form = AnchoredChild("Form", scene.canvas, {0.05F, 0.05F}, {0.95F, 0.3F});
  const auto group = form->AddComponent<Platform::VerticalLayoutGroup>();
  group->SetChildControlHeight(true);
  group->SetChildControlWidth(true);
  // With height control on and forced expansion off, Notes gets the height it asks for instead of
  // being stretched over the whole form, so its growth can be seen.
  group->SetChildForceExpandHeight(false);
  const auto notes = UI::BuildInputField("Notes", form, {0, 0}, {1, 1}, {.lineType = Platform::LineType::MultiLineNewline});
  // The group takes the field's height from this layout element, so 48 is the height Notes starts
  // from.
  notes->Owner()->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(48);
  notes->Owner()->AddComponent<UI::InputSizeFitter>();

  scene.Show("name", name->Owner());
  scene.Show("city", city->Owner());
  scene.Show("role", role->Owner());
  scene.Show("notes", notes->Owner());
});

}  // namespace
}  // namespace Kelvora::App::Testing

/*
 * Both add rows take one path: BuildRow has Base::BuildAddRow create the row and its field, then
 * attaches the suggestion list to that field's object, so the field must exist first.
 */
#include "Kelvora.App/UI/LW/AddRowTemplates.h"

#include <string>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/Palette.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI::LW {

namespace {

// The suggestion list under the field: a box three rows deep with one hidden row template.
void AddSuggestionList(const std::shared_ptr<KVInputField>& field) {
  const auto box = AnchoredChild("Suggestions", field->Owner(), {0, -3}, {1, 0});
  box->AddComponent<Platform::CanvasGroup>();
  // The top 0.33 of a box three fields high is about one field: under a field 72 high the box is
  // 216 and the template about 71.
  const auto row = AnchoredChild("Suggestion", box, {0, 0.67f}, {1, 1});
  row->AddComponent<Platform::Image>()->SetColor(Palette::Paper);
  row->AddComponent<Platform::Button>();
  const auto label = AnchoredChild("Label", row, {0.04f, 0}, {1, 1})->AddComponent<KVText>();
  label->SetColor(Palette::Ink);
  label->SetFontSize(28);
  // Leaves pointer hits to the row's image instead of the text drawn over it.
  label->SetRaycastTarget(false);
  // Added to the field's own object, because AddTaskRowScript::Initialize looks the list up
  // through field->GetComponent and throws when it finds none.
  const auto list = field->Owner()->AddComponent<InputSuggestionScript>();
  list->suggestionBox = box;
  list->suggestionTemplate = row;
}

template <typename TScript>
std::shared_ptr<TScript> BuildRow(const std::string& name, const std::string& fieldName,
                                  const std::shared_ptr<Platform::GameObject>& parent) {
  auto row = Base::BuildAddRow<TScript>(name, fieldName, parent);
  AddSuggestionList(row->field);
  return row;
}

}  // namespace

std::shared_ptr<AddTaskRowScript> BuildAddTaskRow(const std::shared_ptr<Platform::GameObject>& parent) {
  return BuildRow<AddTaskRowScript>("AddTaskRow", "AddTask", parent);
}

std::shared_ptr<AddMemberRowScript> BuildAddMemberRow(const std::shared_ptr<Platform::GameObject>& parent) {
  return BuildRow<AddMemberRowScript>("AddMemberRow", "AddMember", parent);
}

}  // namespace Kelvora::App::UI::LW

/*
 * Binds a project's name, mission, values, short description and reason to form controls and adds
 * the sphere picker of its base class. Initialize checks and stores the project, then subscribes
 * handlers that write finished edits straight into it; UpdateFieldsFromData goes the other way.
 * Changes that affect completeness go through UpdateOnChange, and GetIsComplete combines the base
 * class's answer with the required fields. BuildProjectDataForm creates the controls, which must
 * exist before Initialize is called because they are used unchecked.
 */
#include "Kelvora.App/UI/LW/ProjectDataScript.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI::LW {

namespace {

// The option of the reason drop-down that stands for reason (0, the placeholder, for one
// outside Settings::Reasons).
int ReasonOption(std::int32_t reason) {
  // The result is the index in Settings::Reasons: a match on the third entry gives 2.
  const auto found = std::find_if(Settings::Reasons.begin(), Settings::Reasons.end(),
                                  [reason](auto key) { return static_cast<std::int32_t>(key) == reason; });
  return found == Settings::Reasons.end() ? 0 : static_cast<int>(found - Settings::Reasons.begin());
}

}  // namespace

// For callers that do not need to hear about name edits; the empty callback is tested before it is
// called.
void ProjectDataScript::Initialize(DataPtr data) { Initialize(std::move(data), nullptr); }

void ProjectDataScript::Initialize(DataPtr data, std::function<void()> onNameEndEdit) {
  if (!data) throw Platform::ArgumentNullException("data");
  // The type is checked before any member changes, so a wrong row leaves the form's state and
  // subscriptions as they were.
  auto project = std::dynamic_pointer_cast<Client::Tables::DbProjectMaster>(data);
  if (!project) throw Platform::InvalidCastException("The project data form is bound to a row that is not a project.");
  project_ = std::move(project);
  onNameEndEdit_ = std::move(onNameEndEdit);

  // The form owns its subscriptions, so a handler holding a shared pointer to the form would
  // create a cycle that keeps both alive.
  std::weak_ptr<ProjectDataScript> self = std::static_pointer_cast<ProjectDataScript>(shared_from_this());
  // These are the two text fields GetIsComplete asks about, so a change in their validity can
  // change its answer.
  for (const auto& field : {nameField, missionField}) {
    tokens_->push_back(field->OnValidityChanged().Subscribe([self](bool) {
      if (const auto form = self.lock()) form->UpdateOnChange();
    }));
  }
  tokens_->push_back(missionField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto form = self.lock()) form->project_->SetMission(text);
  }));
  // The short description and the values do not count towards completeness, so they are stored at
  // the end of every edit, whereas mission and name wait for a valid one.
  tokens_->push_back(shortDescField->OnEndEdit().Subscribe([self](const std::string& text) {
    if (const auto form = self.lock()) form->project_->SetShortDesc(text);
  }));
  tokens_->push_back(valuesField->OnEndEdit().Subscribe([self](const std::string& text) {
    if (const auto form = self.lock()) form->project_->SetProjectValues(text);
  }));
  tokens_->push_back(nameField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    const auto form = self.lock();
    if (!form) return;
    // The name is stored before the callback runs, so a screen that reads the project there sees
    // the new name.
    form->project_->SetName(text);
    if (form->onNameEndEdit_) form->onNameEndEdit_();
  }));

  reasonDropdown->AddOptions(Settings::ReasonOptions());
  reasonDropdown->RefreshShownValue();
  reasonDropdown->InvalidateOnDefault([self](int value) {
    const auto form = self.lock();
    if (!form) return;
    // Option 0 is never stored, and the upper bound protects the array access. With five reasons,
    // values 1 to 4 are written while 0 and 5 are not. Testing value > 0 first also keeps a
    // negative number out of the cast to size_t.
    if (form->reasonDropdown->IsValid() && value > 0 && static_cast<std::size_t>(value) < Settings::Reasons.size())
      form->project_->SetReason(static_cast<std::int32_t>(Settings::Reasons[static_cast<std::size_t>(value)]));
    // This runs even when nothing was stored, because going back to the default option can make
    // the form incomplete.
    form->UpdateOnChange();
  });

  SpheresPickerScript::Initialize(std::move(data));
}

// Needs a bound project, since project_ is dereferenced without a check. Absent texts are shown as
// empty, and an unknown reason selects option 0.
void ProjectDataScript::UpdateFieldsFromData() {
  nameField->SetText(project_->Name().value_or(""));
  reasonDropdown->SetValue(ReasonOption(project_->Reason()));
  missionField->SetText(project_->Mission().value_or(""));
  valuesField->SetText(project_->ProjectValues().value_or(""));
  shortDescField->SetText(project_->ShortDesc().value_or(""));
  SpheresPickerScript::UpdateFieldsFromData();
}

// The values and the short description are left out on purpose of completeness: a form can be
// complete with both empty.
bool ProjectDataScript::GetIsComplete() {
  return SpheresPickerScript::GetIsComplete() && nameField->IsValid() && reasonDropdown->IsValid() &&
         missionField->IsValid();
}

// One set of flags governs the whole form, including the two sphere controls inherited from the
// base class. A control added to the form needs its own line here, or it ignores the permissions.
void ProjectDataScript::SetPermissions(Client::PermissionsFlags permissions) {
  nameField->SetPermissions(permissions);
  missionField->SetPermissions(permissions);
  valuesField->SetPermissions(permissions);
  shortDescField->SetPermissions(permissions);
  reasonDropdown->SetPermissions(permissions);
  sphereDropdown->SetPermissions(permissions);
  subSphereDropdown->SetPermissions(permissions);
}

void ProjectDataScript::OnDestroy() {
  // Dropping the tokens ends the subscriptions, and clearing the callback releases whatever the
  // screen captured in it.
  tokens_->clear();
  onNameEndEdit_ = nullptr;
}

// Only builds the controls; the form has no project until the caller runs Initialize on the
// returned script.
std::shared_ptr<ProjectDataScript> BuildProjectDataForm(const std::shared_ptr<Platform::GameObject>& parent,
                                                        Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  const auto object = AnchoredChild("ProjectData", parent, anchorMin, anchorMax);
  const auto form = object->AddComponent<ProjectDataScript>();
  InputFieldOptions lines;
  // These options go to the three longer text fields, while the name field keeps the defaults.
  lines.lineType = Platform::LineType::MultiLineNewline;
  // Vertical anchors count from the bottom, so the name is at the top. Each block ends 0.02 below
  // the one above: the name starts at 0.88 and the short description ends at 0.86.
  form->nameField = BuildInputField("ProjectName", object, {0, 0.88f}, {1, 1});
  form->shortDescField = BuildInputField("ShortDesc", object, {0, 0.74f}, {1, 0.86f}, lines);
  form->missionField = BuildInputField("Mission", object, {0, 0.60f}, {1, 0.72f}, lines);
  form->valuesField = BuildInputField("ProjectValues", object, {0, 0.46f}, {1, 0.58f}, lines);

  const auto reason = AnchoredChild("Reason", object, {0, 0.36f}, {1, 0.44f});
  const auto background = reason->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption = AnchoredChild("Caption", reason, {0.03f, 0}, {0.97f, 1})->AddComponent<KVText>();
  caption->SetColor({0.1f, 0.1f, 0.1f, 1});
  // The caption covers most of the background, so it must let pointer hits through to the
  // drop-down beneath.
  caption->SetRaycastTarget(false);
  form->reasonDropdown = reason->AddComponent<KVDropdown>();
  form->reasonDropdown->SetTargetGraphic(background);
  form->reasonDropdown->SetCaptionText(caption);
  form->reasonDropdown->AddOptions({"Choose a reason"});
  form->reasonDropdown->RefreshShownValue();

  const auto spheres = AnchoredChild("Spheres", object, {0, 0}, {1, 0.34f});
  internal::BuildSpheresPickerControls(*form, spheres);
  return form;
}

}  // namespace Kelvora::App::UI::LW

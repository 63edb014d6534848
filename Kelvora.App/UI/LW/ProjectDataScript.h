// ProjectDataScript: the form with a project's basic data: name, short description, mission,
// values and reason, on top of the spheres picker (main sphere and sub-spheres).
//
//   auto form = BuildProjectDataForm(screen, {0, 0.2f}, {1, 0.9f});
//   form->Initialize(project, [] { AppManager::Screens()->SetScreenTitle(...); });
//   form->UpdateFieldsFromData();                // shows what the row holds, writes nothing
//   form->SetPermissions(flags);                 // hidden without View, read-only without Edit
//   Subscription s = form->OnChanged().Subscribe([](bool complete) { create->SetActive(complete); });
//
// A valid end of edit of the name or the mission stores it (an invalid one stores nothing);
// every end of edit of the short description and the values stores them, valid or not. Option
// i of the reason drop-down stands for Settings::Reasons[i]; option 0 (the template's own
// placeholder, None) is invalid and leaves Reason as it was. A stored reason outside
// Settings::Reasons shows the placeholder. The form is complete with a valid name, mission and
// reason and a complete spheres picker; short description and values never block it.
// On a new, unregistered row the edits only change the object; on a registered one each
// setter sends its column.
// Thread rule: main thread only. Ownership: a component of the form's object; it shares the row.
#pragma once

#include <functional>
#include <memory>

#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::Client::Tables {
class DbProjectMaster;
}

namespace Kelvora::App::UI::LW {

class ProjectDataScript : public SpheresPickerScript, public IPermissionedUI {
 public:
  using ProjectPtr = std::shared_ptr<Client::Tables::DbProjectMaster>;

  ProjectDataScript() = default;
  ProjectDataScript(const ProjectDataScript& other)
      : SpheresPickerScript(other),
        IPermissionedUI(other),
        nameField(other.nameField),
        missionField(other.missionField),
        shortDescField(other.shortDescField),
        valuesField(other.valuesField),
        reasonDropdown(other.reasonDropdown) {}

  std::shared_ptr<KVInputField> nameField;
  std::shared_ptr<KVInputField> missionField;
  std::shared_ptr<KVInputField> shortDescField;
  std::shared_ptr<KVInputField> valuesField;
  std::shared_ptr<KVDropdown> reasonDropdown;

  // Initialize(data, nullptr).
  void Initialize(DataPtr data) override;
  // Binds the project row and wires the controls; called once. onNameEndEdit (may be empty)
  // runs after each stored name. A row that is not a project throws InvalidCastException.
  void Initialize(DataPtr data, std::function<void()> onNameEndEdit);
  void UpdateFieldsFromData() override;
  [[nodiscard]] bool GetIsComplete() override;
  // Name, mission, values, short description, reason, main sphere and sub-spheres, in that order.
  void SetPermissions(Client::PermissionsFlags permissions) override;

  [[nodiscard]] const ProjectPtr& Project() const noexcept { return project_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectDataScript>(*this);
  }

 protected:
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    SpheresPickerScript::RemapReferences(map);
    map.Remap(nameField, missionField, shortDescField, valuesField, reasonDropdown);
  }

 private:
  ProjectPtr project_;
  std::function<void()> onNameEndEdit_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

// A form named "ProjectData" under parent: the fields "ProjectName", "ShortDesc", "Mission" and
// "ProjectValues" (each reading the screen's field row of its spaced name: "Project Name", ...),
// the drop-down "Reason" (with "Caption" and the placeholder "Choose a reason"), and the spheres
// picker's controls under "Spheres".
std::shared_ptr<ProjectDataScript> BuildProjectDataForm(const std::shared_ptr<Platform::GameObject>& parent,
                                                        Platform::Vector2 anchorMin, Platform::Vector2 anchorMax);

}  // namespace Kelvora::App::UI::LW

// LWProjectScreenScript: the overview of one project (scene LWProject, argument [the project]).
// It shows and edits the project's own data (the data form, e-mail, long description, content
// rating; the web link is shown only), counts the project's lists in a table of cells, opens one
// list at a time under the cells (built on first opening), leads to the screens that add
// deliverables, tasks, members and needs, adds photos, edits the roles the project wants and
// offers the permission editor and deleting.
//
//   Open(ScreenName::LWProject, {project});       // the deliverables list opens at the end
//   cell click  -> OnClickCountCell(project, cell, list)   (once built, only shown again)
//   add button  -> LWDeliverable [project, 2147483647], LWTask [project, 2147483647, 2147483647],
//                  LWMemberSearch [project], LWProjectNeed [project, 2147483647], AddPhoto
//
// The permission button shows only with EditPermissions and the delete button only with Delete
// on the project; OnDeleteClicked reads the flags again before it asks. Left forward, the
// screen hands [project] to its back-stack entry, so Back rebuilds it for the same project.
// The closing cell only asks and reloads: closing a project changes nothing yet.
// Thread rule: main thread only. Ownership: a component of the screen's root; the handlers hold
// the screen weakly and OnDestroy drops the scene references and subscriptions.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App.Screens/LW/LWDisplayBaseScreenScript.h"
#include "Kelvora.App/UI/CellButtonScript.h"
#include "Kelvora.App/UI/ItemsCellButtonScript.h"
#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/LW/DeliverableItemScript.h"
#include "Kelvora.App/UI/LW/PhotoItemScript.h"
#include "Kelvora.App/UI/LW/ProjectDataScript.h"
#include "Kelvora.App/UI/LW/ProjectDocumentDeliverableItemScript.h"
#include "Kelvora.App/UI/LW/ProjectMemberItemScript.h"
#include "Kelvora.App/UI/LW/ProjectNeedItemScript.h"
#include "Kelvora.App/UI/LW/ProjectRolesDisplayScript.h"
#include "Kelvora.App/UI/LW/ProjectTaskDeliverableItemScript.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LW {

class LWProjectScreenScript final : public LWDisplayBaseScreenScript {
 public:
  // The index that picks a target screen's last option, its "new item" one.
  static constexpr std::int32_t kNewItem = 2147483647;

  std::shared_ptr<UI::LW::ProjectDataScript> projectDisplay;
  std::shared_ptr<UI::KVInputField> emailField;
  std::shared_ptr<UI::KVInputField> urlField;
  std::shared_ptr<UI::KVInputField> longDescField;
  std::shared_ptr<UI::KVDropdown> esrbRatingDropdown;
  std::shared_ptr<UI::ItemsCellButtonScript> deliverablesCountCell;
  std::shared_ptr<UI::LW::DeliverableItemScript> deliverablesDisplay;
  std::shared_ptr<UI::ItemsCellButtonScript> tasksCountCell;
  std::shared_ptr<UI::LW::ProjectTaskDeliverableItemScript> tasksDisplay;
  std::shared_ptr<UI::ItemsCellButtonScript> membersCountCell;
  std::shared_ptr<UI::LW::ProjectMemberItemScript> membersDisplay;
  std::shared_ptr<UI::ItemsCellButtonScript> photosCountCell;
  std::shared_ptr<UI::LW::PhotoItemScript> photosDisplay;
  std::shared_ptr<UI::ItemsCellButtonScript> needsCountCell;
  std::shared_ptr<UI::LW::ProjectNeedItemScript> needsDisplay;
  std::shared_ptr<UI::CellButtonScript> rolesCountCell;
  std::shared_ptr<UI::LW::ProjectRolesDisplayScript> rolesDisplay;
  std::shared_ptr<UI::CellButtonScript> docsCountCell;
  std::shared_ptr<UI::LW::ProjectDocumentDeliverableItemScript> docsDisplay;
  std::shared_ptr<UI::CellButtonScript> dateStartedCell;
  std::shared_ptr<UI::CellButtonScript> dateClosedCell;
  std::shared_ptr<UI::CellButtonScript> percentCompleteCell;
  std::shared_ptr<Platform::Button> permissionsButton;
  // Shown only to a viewer who may delete the project; bound to OnDeleteClicked.
  std::shared_ptr<Platform::Button> deleteButton;

  // The project from item 0, refreshed one child level down, then every control filled.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Asks "Delete Project" and, on yes, deactivates the project and its members' links, then
  // shows the project list (Back: LWHome). Without Delete on the project nothing happens.
  void OnDeleteClicked();

  // The project's flags as of the load.
  [[nodiscard]] Client::PermissionsFlags ProjectFlags() const noexcept { return projectFlags_; }

 protected:
  void OnDestroy() override;

 private:
  using Self = std::weak_ptr<LWProjectScreenScript>;

  [[nodiscard]] Self Weak();
  void BindEmail();
  void BindLongDesc();
  void BindRatings();
  [[nodiscard]] Platform::Task<> InitializeCells();
  [[nodiscard]] Platform::Task<> DisplayValues();
  [[nodiscard]] Platform::Task<> ApplyPermissions();
  void Open(ScreenName screen, std::vector<Data::Arg> args);
  // OnClickCountCell for a list's row script; the last argument only names the list's types.
  template <typename TParent, typename TItem, typename TScript, typename TCell>
  [[nodiscard]] Platform::Task<> OpenList(std::shared_ptr<TParent> parent, std::shared_ptr<TCell> cell,
                                          std::shared_ptr<TScript> display,
                                          const UI::LW::Base::ProjectItemScript<TParent, TItem, TScript>*) {
    return OnClickCountCell<TParent, TItem, TScript>(std::move(parent), std::move(cell), std::move(display));
  }

  static Platform::Task<> AddPhoto(Self self);
  static Platform::Task<> CloseProject(Self self);
  static Platform::Task<> DeleteProject(Self self);
  static Platform::Task<> ShowRoles(Self self);

  Client::PermissionsFlags projectFlags_ = Client::PermissionsFlags::None;
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LW

// LWProjectMemberProfileScreenScript: one member of one project (scene LWProjectMemberProfile):
// who the member is (photo, name and role, tag line, the viewer's connection with the member),
// the member's place in the project (invited, joined, completed, status, notes) and three count
// cells with their lists: the member's tasks in the project, roles in the project and logged
// activity in the project.
//
//   Arguments:   [project, the member's project-member row, the member's ResultWithConnection].
//   Return data: the same three items.
//
// The project-member row is refreshed from the service first; notes are written at the end of
// an edit, roles on every save of the roles editor, both sent at once. The tag line is only
// shown (the screen stores nothing from it). The add-task row assigns the member to a further
// task of the project and then rebuilds and reopens the task list. At the end of loading the
// task list opens when the member has a task here, else the roles editor (a count of 0 opens
// the cell's help instead). A member role that cannot be found fails the load with "No member
// role with ID {0} was found.".
// Thread rule: main thread only. Ownership: a component of the screen's root; handlers hold the
// screen weakly and OnDestroy drops the scene references and subscriptions.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App.Screens/LW/LWDisplayBaseScreenScript.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/UI/CellButtonScript.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/AddTaskRowScript.h"
#include "Kelvora.App/UI/LW/MemberActivityItemScript.h"
#include "Kelvora.App/UI/LW/MemberTaskDeliverableItemScript.h"
#include "Kelvora.App/UI/LW/ProjectMemberRolesDisplayScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens::LW {

class LWProjectMemberProfileScreenScript final : public LWDisplayBaseScreenScript {
 public:
  using TaskList = std::vector<std::shared_ptr<Client::Tables::DbMemberTasks>>;

  std::shared_ptr<UI::KVText> projectNameText;
  std::shared_ptr<Platform::Image> profileImage;
  std::shared_ptr<UI::KVText> memberNameText;
  std::shared_ptr<UI::KVInputField> taglineField;
  std::shared_ptr<UI::ConnectionDetailsBoxScript> connectionDetailsBox;
  std::shared_ptr<UI::KVText> invitedText;
  std::shared_ptr<UI::KVText> joinedText;
  std::shared_ptr<UI::KVText> completedText;
  std::shared_ptr<UI::KVText> statusText;
  std::shared_ptr<UI::KVInputField> notesField;
  std::shared_ptr<UI::CellButtonScript> tasksCell;
  std::shared_ptr<UI::LW::MemberTaskDeliverableItemScript> tasksDisplay;
  std::shared_ptr<UI::LW::AddTaskRowScript> taskAddRow;
  std::shared_ptr<UI::CellButtonScript> rolesCell;
  std::shared_ptr<UI::LW::ProjectMemberRolesDisplayScript> rolesDisplay;
  std::shared_ptr<UI::CellButtonScript> activityCell;
  std::shared_ptr<UI::LW::MemberActivityItemScript> activityDisplay;
  // The buttons on the project name's parent (opens the project) and on the photo (opens the
  // member's profile).
  std::shared_ptr<Platform::Button> projectButton;
  std::shared_ptr<Platform::Button> profileButton;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  [[nodiscard]] const std::shared_ptr<Client::Tables::DbProjectMembers>& ProjectMember() const noexcept {
    return projectMember_;
  }
  [[nodiscard]] const std::shared_ptr<Client::Tables::DbMemberRoleMaster>& MemberRole() const noexcept {
    return memberRole_;
  }
  // The member's active task rows of this project.
  [[nodiscard]] Platform::Task<TaskList> GetTasks() const;

 protected:
  void OnDestroy() override;

 private:
  using Self = std::weak_ptr<LWProjectMemberProfileScreenScript>;
  using TaskListScript =
      UI::LW::Base::ProjectItemScript<Client::Tables::DbMemberRoleMaster,
                                      std::shared_ptr<Client::Tables::DbProjectDeliverables>,
                                      UI::LW::MemberTaskDeliverableItemScript>;

  [[nodiscard]] Self Weak();
  [[nodiscard]] Platform::Task<> InitializeCells();
  void ShowTexts();
  void ShowRolesCount();
  // The task list shown (built on its first opening), the add row kept below its rows.
  static Platform::Task<> OpenTasks(Self self);
  static Platform::Task<> BuildTasks(Self self, std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                     std::shared_ptr<UI::FieldScript> field, TaskListScript& list);
  static Platform::Task<> OpenRoles(Self self);
  // Counts the member's tasks again and shows the count on the task cell.
  static Platform::Task<> ShowTaskCount(Self self);
  // After the add row assigned a task: the list reset, counted again and reopened.
  static Platform::Task<> RefreshTasks(Self self);

  std::shared_ptr<Client::Tables::DbProjectMembers> projectMember_;
  std::shared_ptr<Client::Tables::DbMemberRoleMaster> memberRole_;
  std::shared_ptr<Data::ResultWithConnection> result_;
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LW

/*
 * Loads and runs the screen for one member within one project, in a fixed order of awaited steps:
 * data first, then texts and handlers, then the count cells and their lists. The steps can outlast
 * the screen, so the code holds it weakly and locks it again after an await before touching its
 * controls. The three cells open their lists through click handlers set in InitializeCells, and
 * the load ends by clicking one of them. Task counts come from GetTasks, which the load and the
 * later recounts share, while OnDestroy cuts the subscriptions that the load gathered in tokens_.
 */
#include "Kelvora.App.Screens/LW/LWProjectMemberProfileScreenScript.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Async.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::Screens::LW {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMembers;
using Data::ResultWithConnection;
using UI::LW::MemberTaskDeliverableItemScript;

namespace {

// Two tests are needed: the pointer is null once the last owner is gone, but some other holder can
// keep the object in memory after the engine destroyed it, and then just Exists() tells.
bool Alive(const std::shared_ptr<LWProjectMemberProfileScreenScript>& screen) { return screen && screen->Exists(); }

}  // namespace

// The pointer from shared_from_this() has the type of a base class, so it is cast down. It works
// only while a shared_ptr owns the screen, hence not from a constructor.
LWProjectMemberProfileScreenScript::Self LWProjectMemberProfileScreenScript::Weak() {
  return std::static_pointer_cast<LWProjectMemberProfileScreenScript>(shared_from_this());
}

// Yields an empty list until memberRole_ is set, so a count asked for too early shows 0 rather
// than failing. The tasks are read from the member's role and then narrowed to this project.
Platform::Task<LWProjectMemberProfileScreenScript::TaskList> LWProjectMemberProfileScreenScript::GetTasks() const {
  const auto role = memberRole_;
  const auto project = Project();
  if (!role || !project) co_return TaskList{};
  // The predicate captures a copy of the ID, so it stays valid however long the read takes.
  const auto projectID = project->RowID();
  auto reading =
      role->MemberTasksList()->GetActive([projectID](const DbMemberTasks& row) { return row.ProjectID() == projectID; });
  co_return co_await std::move(reading);
}

Platform::Task<> LWProjectMemberProfileScreenScript::OnScreenLoaded(const Data::Args& data) {
  // Taken before the first await, while the screen surely exists; later steps reach the screen
  // through it. The caller must keep data alive past the base load, because items 1 and 2 are read
  // after it.
  const Self self = Weak();
  auto base = LWDisplayBaseScreenScript::OnScreenLoaded(data);
  co_await std::move(base);
  const auto project = Project();
  const auto member = Extensions::Extract<std::shared_ptr<DbProjectMembers>>(data, 1);
  const auto result = Extensions::Extract<std::shared_ptr<ResultWithConnection>>(data, 2);
  {
    const auto screen = self.lock();
    if (!Alive(screen)) co_return;
    // The handlers work from these fields, while this coroutine goes on with its own local copies,
    // which stay valid if the screen goes away during an await.
    screen->projectMember_ = member;
    screen->result_ = result;
  }
  auto updating = AppManager::Database()->Client()->Update(member, 0);
  co_await std::move(updating);
  {
    const auto screen = self.lock();
    if (!Alive(screen)) co_return;
    // The callback owns copies of the three pointers, so it can still answer after OnDestroy
    // released the controls, with no need to lock the screen.
    screen->Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(
        [project, member, result]() -> std::vector<Data::Arg> {
          return {Data::Arg(project), Data::Arg(member), Data::Arg(result)};
        });
  }
  // Awaited outside the locked blocks: a strong pointer held across the await would keep the
  // screen in memory for as long as the read lasts.
  auto finding = AppManager::Members()->GetRole(member->MemberRoleID());
  const auto role = co_await std::move(finding);
  {
    const auto screen = self.lock();
    if (!Alive(screen)) co_return;
    // Must come before ShowTexts, which dereferences the role, and before the cells are set up,
    // because their handlers return at once without it.
    screen->memberRole_ = role;
    if (screen->profileImage) result->GetPhoto(screen->profileImage);
    screen->ShowTexts();

    // The handler captures the screen weakly. The screen owns the field and the field holds the
    // handler, so a strong capture would form a cycle that keeps both alive.
    screen->tokens_.push_back(screen->notesField->OnEndEdit().Subscribe([self](const std::string& text) {
      const auto alive = self.lock();
      if (Alive(alive) && alive->projectMember_) alive->projectMember_->SetMemberNotes(text);
    }));
    // The two buttons, the photo and the connection box may be absent and are tested before use.
    // Controls such as notesField and the cells are used untested, so the scene has to provide
    // them.
    if (screen->projectButton) {
      screen->tokens_.push_back(screen->projectButton->OnClick().Subscribe([self] {
        const auto alive = self.lock();
        if (!Alive(alive) || !alive->projectMember_) return;
        Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWProject,
                                                           {Data::Arg(alive->projectMember_->DbParent())}));
      }));
    }
    if (screen->profileButton) {
      screen->tokens_.push_back(screen->profileButton->OnClick().Subscribe([self] {
        const auto alive = self.lock();
        if (!Alive(alive) || !alive->result_) return;
        Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::MemberProfile, {Data::Arg(alive->result_)}));
      }));
    }
  }

  // One's own project profile needs no word about a connection with oneself.
  const auto current = AppManager::Members()->Current();
  // Roles are compared by ID, not by pointer. With no current member the other branch runs and the
  // box is filled as for somebody else.
  if (current && current->MemberRoleID() == role->MemberRoleID()) {
    const auto screen = self.lock();
    if (!Alive(screen)) co_return;
    if (screen->connectionDetailsBox) screen->connectionDetailsBox->Owner()->SetActive(false);
  } else {
    // This lambda is called on the spot and merely starts the work: its strong pointer is released
    // when it returns, before the await below. Capturing by reference is sound because the body
    // has finished by then. The steps for cells, permissions and the add row use the same pattern.
    auto boxing = [&]() -> Platform::Task<> {
      const auto screen = self.lock();
      if (!Alive(screen) || !screen->connectionDetailsBox) return Platform::Task<>::CompletedTask();
      // A result without a connection is shown through a default-constructed status, so the box
      // gets a value either way.
      const auto connection = result->Connection() ? *result->Connection() : Data::ConnectionStatusData{};
      return screen->connectionDetailsBox->Initialize(role, connection);
    }();
    co_await std::move(boxing);
  }

  auto cells = [&]() -> Platform::Task<> {
    const auto screen = self.lock();
    return Alive(screen) ? screen->InitializeCells() : Platform::Task<>::CompletedTask();
  }();
  co_await std::move(cells);

  // The flags themselves are discarded. None merely gives a finished task of the matching type
  // when the screen is gone.
  auto permitting = [&]() -> Platform::Task<Client::PermissionsFlags> {
    const auto screen = self.lock();
    if (!Alive(screen)) return Platform::Task<Client::PermissionsFlags>::FromResult(Client::PermissionsFlags::None);
    return Extensions::SetUIPermissions(member, {screen->rolesDisplay, screen->notesField, screen->taskAddRow});
  }();
  co_await std::move(permitting);
  {
    const auto screen = self.lock();
    if (!Alive(screen)) co_return;
    // The project is set before the reset, so whatever the display builds next belongs to this
    // project.
    screen->activityDisplay->SetProjectID(project->RowID());
    screen->activityDisplay->ResetDisplay();
  }

  // Called on the screen directly, which holds because the check just above has no await between
  // it and this call.
  auto counting = GetTasks();
  const auto tasks = co_await std::move(counting);
  int activities = 0;
  // Adds up the lengths of the ID lists without loading an activity row: three tasks with 2, 0 and
  // 5 IDs show 7 on the activity cell.
  for (const auto& task : tasks) activities += task->ActivityIDList()->Count();
  {
    const auto screen = self.lock();
    if (!Alive(screen)) co_return;
    screen->activityCell->Display(activities);

    screen->rolesDisplay->Initialize(project, member->RoleIDList());
    // The roles panel starts hidden; OpenRoles brings it up later through SetDisplay.
    if (const auto panel = screen->rolesDisplay->Owner()) panel->SetActive(false);
    screen->ShowRolesCount();
    // A save can change how many roles the member has, so the count is read again from the member
    // row instead of being kept here.
    screen->tokens_.push_back(screen->rolesDisplay->OnSave().Subscribe([self] {
      if (const auto alive = self.lock(); Alive(alive)) alive->ShowRolesCount();
    }));

    screen->tasksDisplay->SetProject(project);
    screen->tasksDisplay->ResetDisplay();
    screen->tasksCell->Display(static_cast<int>(tasks.size()));
  }

  // The callback handed to the add row starts RefreshTasks with the weak handle, so a task
  // assigned while the screen closes finds nothing to refresh.
  auto adding = [&]() -> Platform::Task<> {
    const auto screen = self.lock();
    if (!Alive(screen)) return Platform::Task<>::CompletedTask();
    return screen->taskAddRow->Initialize(role, project, [self] { Platform::Forget(RefreshTasks(self)); });
  }();
  co_await std::move(adding);

  const auto screen = self.lock();
  if (!Alive(screen)) co_return;
  // The clicks have to come last. They run the handlers set in InitializeCells and rely on the
  // counts, the displays and the add row being ready.
  if (!tasks.empty()) {
    screen->tasksCell->Click();
  } else {
    screen->rolesCell->Click();
  }
}

// Needs the project, projectMember_ and memberRole_ to be set, since it dereferences them
// untested. Names, tag line and notes that are missing become empty text.
void LWProjectMemberProfileScreenScript::ShowTexts() {
  const auto& member = *projectMember_;
  projectNameText->SetText(Project()->Name().value_or(""));
  memberNameText->SetText(Extensions::GetNameAndRole(*memberRole_));
  taglineField->SetText(memberRole_->TagLine().value_or(""));
  // Nothing stores the tag line from here: shown, never editable.
  taglineField->SetPermissions(Client::PermissionsFlags::View);
  invitedText->SetText(Extensions::ToShortDateString(member.DateInvited()));
  joinedText->SetText(Extensions::ToShortDateString(member.DateJoined()));
  completedText->SetText(Extensions::ToShortDateString(member.DateCompleted()));
  statusText->SetText(TovixTools::Utils::ToStringSpaced(member.Status()));
  notesField->SetText(member.MemberNotes().value_or(""));
}

void LWProjectMemberProfileScreenScript::ShowRolesCount() {
  // A member row without a role list counts as 0 roles.
  const auto& roles = projectMember_->RoleIDList();
  rolesCell->Display(roles ? roles->Count() : 0);
}

// Starts the set-up of the three cells together and finishes when the last is done. Nothing of the
// screen is used after the await, so no check follows it.
Platform::Task<> LWProjectMemberProfileScreenScript::InitializeCells() {
  const Self self = Weak();
  std::vector<Platform::Task<>> starting;
  starting.push_back(activityCell->Initialize([self] {
    const auto screen = self.lock();
    if (!Alive(screen) || !screen->memberRole_) return;
    Platform::Forget(screen->OnClickCountCell<DbMemberRoleMaster, std::shared_ptr<Client::Tables::DbProjectActivity>,
                                                     UI::LW::MemberActivityItemScript>(screen->memberRole_, screen->activityCell, screen->activityDisplay));
  }));
  // Tasks and roles go through static coroutines because they have steps of their own around the
  // opening; the activity cell needs none and calls the shared OnClickCountCell directly.
  starting.push_back(tasksCell->Initialize([self] { Platform::Forget(OpenTasks(self)); }));
  starting.push_back(rolesCell->Initialize([self] { Platform::Forget(OpenRoles(self)); }));
  auto all = Platform::WhenAll(std::move(starting));
  co_await std::move(all);
}

// Static with a weak handle by value: the handle is copied into the coroutine, whereas a member
// coroutine would carry a bare this pointer across its awaits.
Platform::Task<> LWProjectMemberProfileScreenScript::OpenTasks(Self self) {
  using List = TaskListScript;
  std::shared_ptr<MemberTaskDeliverableItemScript> display;
  std::function<Platform::Task<>(List&)> build;
  std::shared_ptr<LWProjectMemberProfileScreenScript> screen = self.lock();
  if (!Alive(screen) || !screen->memberRole_ || !screen->tasksDisplay) co_return;
  display = screen->tasksDisplay;
  // The build step owns copies of the role and the field, so it can run later without the screen.
  // The list it receives is a reference and must outlive the task that BuildTasks returns.
  build = [self, role = screen->memberRole_, field = screen->tasksCell->FieldScript()](List& list) {
    return BuildTasks(self, role, field, list);
  };
  auto opening = screen->OnClickCountCell<DbMemberRoleMaster, std::shared_ptr<DbProjectDeliverables>,
                                          MemberTaskDeliverableItemScript>(display, std::move(build));
  // The call above needed the screen, but waiting for it does not. Without this reset the local
  // pointer would keep the screen alive until the list is open.
  screen.reset();
  co_await std::move(opening);
}

Platform::Task<> LWProjectMemberProfileScreenScript::BuildTasks(Self self, std::shared_ptr<DbMemberRoleMaster> role,
                                                                std::shared_ptr<UI::FieldScript> field,
                                                                TaskListScript& list) {
  // The list gets a recount callback, so the number on the task cell can follow changes that the
  // list reports.
  auto initializing = list.Initialize(std::move(role), std::move(field), [self] { Platform::Forget(ShowTaskCount(self)); });
  co_await std::move(initializing);
  // The add row stays below the rows the build added.
  const auto screen = self.lock();
  if (Alive(screen) && screen->taskAddRow && screen->taskAddRow->Owner()) {
    const auto row = screen->taskAddRow->Owner();
    // The child count is read after the build, so it includes the new rows. With 4 children the
    // row is given index 4, one past the last existing index of 3.
    if (const auto parent = row->Parent()) row->SetSiblingIndex(parent->Children().size());
  }
}

Platform::Task<> LWProjectMemberProfileScreenScript::OpenRoles(Self self) {
  std::shared_ptr<UI::LW::ProjectMemberRolesDisplayScript> roles;
  {
    const auto screen = self.lock();
    if (!Alive(screen) || !screen->rolesDisplay) co_return;
    roles = screen->rolesDisplay;
    // The panel becomes the current display before its content is filled. The local pointer keeps
    // the roles component alive during that wait.
    screen->SetDisplay(roles->Owner());
  }
  auto showing = roles->Display();
  co_await std::move(showing);
}

// Reads the tasks afresh rather than adjusting the old number. If the screen is gone, the count
// runs on an empty list and the second check stops it from being shown.
Platform::Task<> LWProjectMemberProfileScreenScript::ShowTaskCount(Self self) {
  auto counting = [&]() -> Platform::Task<TaskList> {
    const auto screen = self.lock();
    return Alive(screen) ? screen->GetTasks() : Platform::Task<TaskList>::FromResult(TaskList{});
  }();
  const auto tasks = co_await std::move(counting);
  const auto screen = self.lock();
  if (Alive(screen) && screen->tasksCell) screen->tasksCell->Display(static_cast<int>(tasks.size()));
}

// The order matters. The reset drops the rows built before, the recount puts the new number on the
// cell, and only then is the cell clicked. After a first task is assigned the cell still says 0,
// and a click at 0 would open the help instead of the list.
Platform::Task<> LWProjectMemberProfileScreenScript::RefreshTasks(Self self) {
  {
    const auto screen = self.lock();
    if (!Alive(screen) || !screen->tasksDisplay) co_return;
    screen->tasksDisplay->ResetDisplay();
  }
  auto counting = ShowTaskCount(self);
  co_await std::move(counting);
  const auto screen = self.lock();
  if (Alive(screen) && screen->tasksCell) screen->tasksCell->Click();
}

void LWProjectMemberProfileScreenScript::OnDestroy() {
  // Subscriptions go first, so no handler is still attached when the controls it uses are
  // released.
  tokens_.clear();
  projectNameText.reset();
  profileImage.reset();
  memberNameText.reset();
  taglineField.reset();
  connectionDetailsBox.reset();
  invitedText.reset();
  joinedText.reset();
  completedText.reset();
  statusText.reset();
  notesField.reset();
  tasksCell.reset();
  tasksDisplay.reset();
  taskAddRow.reset();
  rolesCell.reset();
  rolesDisplay.reset();
  activityCell.reset();
  activityDisplay.reset();
  projectButton.reset();
  profileButton.reset();
}

}  // namespace Kelvora::App::Screens::LW

// Project creation and activity logging against the test service, read back by a second client:
// a new project's first rows and permission copies, default tasks and items with their totals,
// task members, posting and cancelling the running activity, and a role's logged activities.
// Times come from the project manager's clock, pinned per test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/ProjectDefaults.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Kelvora.App/ManagerSteps.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::ServiceTesting::Wait;
using Client::Tables::ActionItem;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbProjectTasks;
using Platform::DateTime;
using Platform::TimeSpan;
using S = Client::DbStatusMasterKeys;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Creates projects and runs activities through the app's managers, then reads the rows back from
// the service. Three clients take part: the app's own makes the changes, the writer supplies the
// permission templates, and the reader sees only what has reached the service. Settle therefore
// stands between a change and its read. Most tests take the same path: Create makes a project with
// its first task, Start puts a running activity on it, and the manager posts or cancels that
// activity. The variable exists for its initializer, which registers the service environment.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// One fixed day for all times, so differences between them are plain hours and minutes.
DateTime At(int hour, int minute, int second) { return DateTime(2026, 12, 26, hour, minute, second); }

// Copies the ids out of the list, so that the container matchers can be used on them.
std::vector<std::int64_t> Items(const std::shared_ptr<Client::RegistrableList<std::int64_t>>& list) {
  return list->Snapshot();
}

// The app's client, database and project managers, a signed-in owner role on the app's client,
// and permission-set templates written by another client.
class ProjectWork : public ManagerServiceTest {
 protected:
  // With the real member manager (over the app's client) in place of the signed-in fake.
  explicit ProjectWork(bool memberManager = false) {
    AppManager::SetDatabase(database);
    if (memberManager) {
      AppManager::SetMembers(std::make_shared<AppManager::MemberManager>(client));
    } else {
      AppManager::SetMembers(members);
    }
    // Built after the database and member managers are in place, and its caches are loaded before
    // any test uses it.
    manager = Install(std::make_shared<AppManager::ProjectManager>(database));
    Wait(manager->UpdateCaches());
    // The clock reads the field at each call, so a test moves the time by assigning `now`. It does
    // not run by itself, which allows exact comparison of dates.
    manager->SetClock([this] { return now; });
    owner = DbMemberRoleMaster::Create(*client, DbMemberRoleMaster::CreateID(7100, 0), S::Active);
    owner->SetPermissionsID(5);
    // Inserted through the app's client, so the managers work on this very object and not on a
    // second copy.
    Wait(client->Insert(owner));
    // Only matters where the fake was installed; with the real member manager, roles are loaded by
    // id.
    members->current = owner;
    for (auto& id : templates) {
      auto set = DbRow::Create<DbPermissionsMaster>(S::Active);
      // Gives the templates a value that the tests can recognize in the copies.
      set->SetEveryoneFlags(Client::PermissionsFlags::View);
      Wait(writer.Insert(set));
      // The row ID is known only after the insert.
      id = set->RowID();
    }
  }

  Data::ProjectDefaults FullDefaults() const {
    // The order is owner role, then the permission sets for the project, its tasks, its activity
    // and its documents. Only the first of the four sets is required; the others may be empty.
    return Data::ProjectDefaults(kOwnerRole, templates[0], templates[1], templates[2], templates[3]);
  }
  // Leaves the permissions ID unset, since applying the defaults is what fills it.
  std::shared_ptr<DbProjectMaster> NewProject(const std::string& name) {
    auto project = DbProjectMaster::Create(*client, S::Active);
    project->SetMemberRoleID(owner->MemberRoleID());
    project->SetName(name);
    return project;
  }
  // A created project: the project, its deliverable, default task and the owner's member task.
  struct Work {
    std::shared_ptr<DbProjectMaster> project;
    std::shared_ptr<DbProjectDeliverables> deliverable;
    std::shared_ptr<DbProjectTasks> task;
    std::shared_ptr<DbMemberTasks> memberTask;
  };
  Work Create(const std::string& name, const Data::ProjectDefaults& defaults) {
    Work work;
    work.project = NewProject(name);
    auto [task, memberTask] = Wait(manager->CreateProject(owner, work.project, defaults));
    work.task = task;
    work.memberTask = memberTask;
    // CreateProject does not return the deliverable, so it is reached as the parent of the default
    // task.
    work.deliverable = task->DbParent();
    return work;
  }
  // A running activity of `role` on the task (the task in progress), the owner's member task
  // pointing at it when it is the owner's.
  std::shared_ptr<DbProjectActivity> Start(const Work& work, DateTime start, std::int64_t role = 0) {
    auto activity = DbRow::Create<DbProjectActivity>(S::InProgress);
    // A role of 0 stands for the owner.
    activity->SetMemberRoleID(role == 0 ? owner->MemberRoleID() : role);
    activity->SetStartTime(start);
    // The activity is saved before its RowID is stored in the member task below.
    Wait(work.task->ProjectActivityList()->Add(activity));
    work.task->SetStatus(S::InProgress);
    // For another member no member task is touched, so such an activity is known only from the
    // task's own list.
    if (role == 0) {
      work.memberTask->SetCurrentActivityID(activity->RowID());
      // The member task refers to the activity twice: as the current one and in its history.
      // Posting clears the first and keeps the second, while cancelling clears both.
      work.memberTask->ActivityIDList()->Add(activity->RowID());
    }
    return activity;
  }
  // Both writing clients have to be finished before the reader looks, or it could see half of a
  // change. Anything left in either result fails the test.
  void Settle() {
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Wait(client->WaitUntilFinished()).empty());
  }
  // Asks through the second device's client, so a value that was changed only in the app's memory
  // does not pass.
  template <typename T>
  std::shared_ptr<T> Read(std::int64_t rowID) {
    return Wait(reader.GetRow<T>(rowID, false));
  }

  static constexpr std::int64_t kOwnerRole = 31;
  std::shared_ptr<AppManager::DatabaseManager> database = NewStart();
  // Initialized from `database`, so it has to stay declared after it.
  std::shared_ptr<Client::KelvoraClient> client = database->Client();
  std::shared_ptr<FakeMemberManager> members = std::make_shared<FakeMemberManager>();
  std::shared_ptr<AppManager::ProjectManager> manager;
  std::shared_ptr<DbMemberRoleMaster> owner;
  // The parentheses make four elements; braces would make a single element holding 4.
  std::vector<std::int64_t> templates = std::vector<std::int64_t>(4);
  DateTime now = At(9, 15, 0);
  Client::KelvoraClient reader{BaseUrl()};  // a second device
};

TEST_F(ProjectWork, CreateProjectSendsTheFirstRowsOwnerAndPermissionCopies) {
  const auto defaults = Data::ProjectDefaults(kOwnerRole, templates[0], templates[1], templates[2], templates[3]);
  auto first = NewProject("Garden");
  first->RoleIDList()->Add(kOwnerRole);  // listed by the form already: the project holds it twice
  const auto [task, memberTask] = Wait(manager->CreateProject(owner, first, defaults));
  const auto second = Create("Library", defaults);
  // Has the project template alone, to show what the three optional ones leave behind.
  const auto bare =
      Create("Choir", Data::ProjectDefaults(kOwnerRole, templates[0], std::nullopt, std::nullopt, std::nullopt));
  Settle();

  const auto project = Read<DbProjectMaster>(first->RowID());
  // The owner role is added without a check for an existing entry, so the form's own entry makes
  // it two.
  EXPECT_THAT(Items(project->RoleIDList()), ElementsAre(kOwnerRole, kOwnerRole));
  // The default task's single item is counted in the deliverable and in the project alike.
  EXPECT_EQ(project->ActionItemTotalQty(), 1);
  const auto deliverables = Wait(project->ProjectDeliverablesList()->GetAll());
  ASSERT_EQ(deliverables.size(), 1U);
  EXPECT_EQ(deliverables[0]->Name(), "Create Deliverables");
  EXPECT_EQ(deliverables[0]->Status(), S::Active);
  EXPECT_EQ(deliverables[0]->ActionItemTotalQty(), 1);
  EXPECT_EQ(deliverables[0]->ActionItemDoneQty(), 0);
  const auto tasks = Wait(deliverables[0]->ProjectTasksList()->GetAll());
  ASSERT_EQ(tasks.size(), 1U);
  EXPECT_EQ(tasks[0]->RowID(), task->RowID());
  EXPECT_EQ(tasks[0]->Name(), "Create Tasks");
  EXPECT_FALSE(tasks[0]->TargetStartDate());
  EXPECT_FALSE(tasks[0]->TargetDueDate());
  EXPECT_THAT(tasks[0]->ActionItemsList()->Snapshot(), ElementsAre(ActionItem(0, "Complete Task", false)));
  EXPECT_THAT(Items(tasks[0]->ResponsibleMRIDList()), ElementsAre(owner->MemberRoleID()));
  const auto projectMembers = Wait(project->ProjectMembersList()->GetAll());
  ASSERT_EQ(projectMembers.size(), 1U);
  EXPECT_EQ(projectMembers[0]->Status(), S::Active);
  EXPECT_EQ(projectMembers[0]->MemberRoleID(), owner->MemberRoleID());
  // Both dates are the pinned clock's time: the owner is invited and has joined at the same
  // moment.
  EXPECT_EQ(projectMembers[0]->DateInvited(), now);
  EXPECT_EQ(projectMembers[0]->DateJoined(), now);
  EXPECT_THAT(Items(projectMembers[0]->RoleIDList()), ElementsAre(kOwnerRole));

  // The owner's other device finds its member rows.
  const auto role = Read<DbMemberRoleMaster>(owner->MemberRoleID());
  const auto memberProjects = Wait(role->MemberProjectsList()->TypedGetActive());
  // One row for each of the three projects the owner created, Garden's first. The count is
  // asserted because the first row is read next.
  ASSERT_EQ(memberProjects.size(), 3U);
  EXPECT_EQ(memberProjects[0]->ProjectID(), first->RowID());
  EXPECT_EQ(memberProjects[0]->ProjectMembersRowID(), projectMembers[0]->RowID());
  const auto memberTasks = Wait(role->MemberTasksList()->TypedGetActive());
  ASSERT_EQ(memberTasks.size(), 3U);
  EXPECT_EQ(memberTasks[0]->RowID(), memberTask->RowID());
  EXPECT_EQ(memberTasks[0]->ProjectID(), first->RowID());
  EXPECT_EQ(memberTasks[0]->DeliverableID(), deliverables[0]->RowID());
  EXPECT_EQ(memberTasks[0]->TaskID(), task->RowID());

  // Each project its own copies; missing optional templates leave their columns empty.
  const auto other = Read<DbProjectMaster>(second.project->RowID());
  // The order follows `templates`, so index i compares a column with its own template. The
  // qualified calls read the base class's values, which are empty when no set was given.
  const auto sets = [](const DbProjectMaster& p) {
    return std::vector<std::optional<std::int64_t>>{p.PermissionsID(), p.DbProjectMasterBase::ProjectTasksPID(),
                                                    p.DbProjectMasterBase::ProjectActivityPID(), p.ProjectDocsPID()};
  };
  const auto firstSets = sets(*project);
  const auto otherSets = sets(*other);
  for (std::size_t i = 0; i < firstSets.size(); ++i) {
    SCOPED_TRACE(i);
    // Both must hold a value before they are dereferenced below.
    ASSERT_TRUE(firstSets[i] && otherSets[i]);
    // A project gets neither the template itself nor another project's set, so changing the rights
    // of one project leaves the rest alone. The flags show that the content was copied.
    EXPECT_NE(*firstSets[i], templates[i]);
    EXPECT_NE(*firstSets[i], *otherSets[i]);
    EXPECT_EQ(Read<DbPermissionsMaster>(*firstSets[i])->EveryoneFlags(), Client::PermissionsFlags::View);
  }
  const auto choir = Read<DbProjectMaster>(bare.project->RowID());
  // The one template that was given is still copied for this project.
  EXPECT_GT(choir->PermissionsID(), 0);
  EXPECT_FALSE(choir->DbProjectMasterBase::ProjectTasksPID());
  EXPECT_FALSE(choir->DbProjectMasterBase::ProjectActivityPID());
  EXPECT_FALSE(choir->ProjectDocsPID());
}

TEST_F(ProjectWork, DefaultsAreReadFromTheFieldAndAnUnknownTemplateFailsApply) {
  auto field = DbRow::CreateForReading<Client::Tables::DbFieldMaster>();
  // The row is filled from JSON without a request. Its value is itself a JSON text inside a
  // string, which GetJsonValue then parses; the nulls become empty optionals.
  field->ReadJson({{"jsonValue", R"({"ownerRoleID": 31, "projectPermissionsID": 999999, "taskPermissionsID": null,
                                     "activityPermissionsID": 12, "docsPermissionsID": null})"}});
  const auto defaults = field->GetJsonValue<Data::ProjectDefaults>();
  EXPECT_EQ(defaults.OwnerRoleID(), kOwnerRole);
  EXPECT_EQ(defaults.ProjectPermissionsID(), 999999);
  EXPECT_FALSE(defaults.TaskPermissionsID());
  EXPECT_EQ(defaults.ActivityPermissionsID(), 12);

  auto project = NewProject("Nowhere");
  // No permission set has the row ID 999999, so the copy cannot be made.
  EXPECT_THROW(Wait(defaults.Apply(project)), Platform::KeyNotFoundException);
  // The failure comes before the project receives an ID, so it is not left pointing at a set that
  // does not exist.
  EXPECT_EQ(project->PermissionsID(), 0);
}

TEST_F(ProjectWork, DefaultItemsAndTasksRaiseEachTotalOnce) {
  const auto work = Create("Garden", FullDefaults());
  // A live task holding items 0 and 3 gets ID 4; both totals rise by one.
  work.task->ActionItemsList()->Add(ActionItem(3, "Dig", false));
  const auto before = std::make_pair(work.deliverable->ActionItemTotalQty(), work.project->ActionItemTotalQty());
  // The default item and Dig: adding an item to a live task already raises the totals, so
  // AddDefaultActionItem must not count it a second time.
  ASSERT_EQ(before, std::make_pair(2, 2));
  Extensions::AddDefaultActionItem(work.task, work.project, work.deliverable);
  // The new ID is one above the highest in use, 3 + 1, and not the number of items, which would be
  // 2.
  EXPECT_EQ(work.task->ActionItemsList()->Snapshot().back(), ActionItem(4, "Complete Task", false));

  // The deliverable screen's new deliverable on the live project gets its default task.
  auto deliverable = DbProjectDeliverables::Create(*client, S::Active);
  // Only the start is set, so the new task shows the start being handed down while the due date
  // stays empty.
  deliverable->SetTargetStartDate(At(8, 0, 0));
  // The deliverable joins the project first, so the default task is added to a live parent.
  Wait(work.project->ProjectDeliverablesList()->Add(deliverable));
  const auto task = Wait(Extensions::AddDefaultTask(deliverable, work.project));
  EXPECT_EQ(task->TargetStartDate(), At(8, 0, 0));
  EXPECT_FALSE(task->TargetDueDate());
  Settle();

  // Default item, Dig and the second default item make 3. The new deliverable has 1, and the
  // project holds the sum, 4.
  EXPECT_EQ(Read<DbProjectDeliverables>(work.deliverable->RowID())->ActionItemTotalQty(), 3);
  EXPECT_EQ(Read<DbProjectDeliverables>(deliverable->RowID())->ActionItemTotalQty(), 1);
  EXPECT_EQ(Read<DbProjectMaster>(work.project->RowID())->ActionItemTotalQty(), 4);
  EXPECT_THAT(Read<DbProjectTasks>(task->RowID())->ActionItemsList()->Snapshot(),
              ElementsAre(ActionItem(0, "Complete Task", false)));

  // Numbered and ordered by position.
  auto second = DbProjectTasks::Create(*client, S::Active);
  second->SetName(std::string("Plan"));
  EXPECT_EQ(Extensions::GetNumberedName(*second), "1. Plan");  // no deliverable yet: position 0
  Wait(deliverable->ProjectTasksList()->Add(second));
  // Shown one higher than the position: second in the list, position 1, number 2.
  EXPECT_EQ(Extensions::GetNumberedName(*second), "2. Plan");
  // Moves Plan to the front, which pushes Create Tasks to position 1. Both numbers below change
  // although one task was moved.
  second->SetDisplayPosition(0);
  const auto sorted = Wait(Extensions::Sort(deliverable->ProjectTasksList()->TypedGetActive()));
  ASSERT_EQ(sorted.size(), 2U);
  EXPECT_EQ(Extensions::GetNumberedName(*sorted[0]), "1. Plan");
  EXPECT_EQ(Extensions::GetNumberedName(*sorted[1]), "2. Create Tasks");
}

// RemoveMember loads the role through the member manager.
class ProjectTaskMembers : public ProjectWork {
 protected:
  // Chooses the real member manager, whose lookups answer or fail according to the rows in the
  // service.
  ProjectTaskMembers() : ProjectWork(true) {}
};

TEST_F(ProjectTaskMembers, AreListedOnTheTaskAndHoldOneMemberTaskRow) {
  const auto work = Create("Garden", FullDefaults());
  // The role the member manager holds is used throughout.
  const auto memberManager = AppManager::Members();
  const auto role = Wait(memberManager->GetRole(owner->MemberRoleID()));
  // Released, then taken on again: the same member-task row comes back to life. Each step's
  // writes settle first: a status and the parent's counter of active children are two rows'
  // updates, and a list that reloads between them sees them disagree.
  Wait(Extensions::RemoveMember(work.task, owner->MemberRoleID()));
  // The id leaves the task's list at once, before the writes have settled.
  EXPECT_THAT(Items(work.task->ResponsibleMRIDList()), IsEmpty());
  Settle();
  const auto again = Wait(Extensions::AddMember(work.task, role));
  // AddMember looks for the role's existing row for this task and reactivates it. A new row here
  // would give the role two for the same task.
  EXPECT_EQ(again->RowID(), work.memberTask->RowID());
  EXPECT_EQ(again->Status(), S::Active);
  Settle();
  // Twice listed, one row; one release takes one entry and deactivates the row; a role not
  // listed changes nothing.
  EXPECT_EQ(Wait(Extensions::AddMember(work.task, role)), again);
  Settle();
  // The list takes the role twice, while the second AddMember returned the row already there.
  EXPECT_THAT(Items(work.task->ResponsibleMRIDList()), ElementsAre(owner->MemberRoleID(), owner->MemberRoleID()));
  Wait(Extensions::RemoveMember(work.task, owner->MemberRoleID()));
  // This id was never listed, so the remaining entry must survive the call.
  Wait(Extensions::RemoveMember(work.task, DbMemberRoleMaster::CreateID(7200, 0)));
  Settle();

  EXPECT_THAT(Items(Read<DbProjectTasks>(work.task->RowID())->ResponsibleMRIDList()),
              ElementsAre(owner->MemberRoleID()));
  const auto read = Read<DbMemberRoleMaster>(owner->MemberRoleID());
  const auto rows = Wait(read->MemberTasksList()->GetAll());
  ASSERT_EQ(rows.size(), 1U);
  // The row is inactive although the role is still listed once: RemoveMember does not look for
  // further entries before it deactivates.
  EXPECT_EQ(rows[0]->Status(), S::Inactive);
}

// A role not listed sends nothing at all. A listed role without a member-task row only leaves the
// list. A listed id whose role cannot be loaded fails after it has left the list.
TEST_F(ProjectTaskMembers, ReleasingARoleNotListedSendsNothingAndAMissingTaskRowIsNoFailure) {
  const auto work = Create("Garden", FullDefaults());
  // A real role, but one that was never given a member task.
  auto helper = DbMemberRoleMaster::Create(*client, DbMemberRoleMaster::CreateID(7300, 0), S::Active);
  helper->SetPermissionsID(5);
  Wait(client->Insert(helper));
  // An id only: no such role is inserted, so loading it must fail.
  const auto ghost = DbMemberRoleMaster::CreateID(7400, 0);
  // Written straight to the list. AddMember would also create the member-task row that has to be
  // absent here.
  work.task->ResponsibleMRIDList()->Add(helper->MemberRoleID());
  work.task->ResponsibleMRIDList()->Add(ghost);
  Settle();
  // Cleared after the set-up has settled, so any request recorded from here on comes from the
  // release.
  transport->Clear();

  Wait(Extensions::RemoveMember(work.task, DbMemberRoleMaster::CreateID(7500, 0)));
  Settle();
  // The list is checked before the role is loaded, so an unlisted id costs not even a read.
  EXPECT_THAT(transport->Requests(), IsEmpty());

  Wait(Extensions::RemoveMember(work.task, helper->MemberRoleID()));
  // The id is taken off the list before the role is looked up. The list read below holds neither
  // the helper nor this id, although the call failed.
  EXPECT_THROW(Wait(Extensions::RemoveMember(work.task, ghost)), Platform::KeyNotFoundException);
  Settle();
  EXPECT_THAT(Items(Read<DbProjectTasks>(work.task->RowID())->ResponsibleMRIDList()),
              ElementsAre(owner->MemberRoleID()));
  // Releasing the others has not touched the owner's own row.
  EXPECT_EQ(Read<DbMemberTasks>(work.memberTask->RowID())->Status(), S::Active);
}

// The cases are filled by position, inputs first and expected values after, so a new field has to
// go in at the same place in each case.
struct PostCase {
  const char* name;
  DateTime start;
  // Empty means still open: the end is then taken from the time of posting.
  std::optional<DateTime> end;
  DateTime postedAt;
  std::vector<ActionItem> moreItems;  // besides the default item 0
  std::vector<std::int32_t> completed;
  bool taskStarted = false;    // the task has an actual start date already
  bool allDoneBefore = false;  // every item done before the post (the task reopened by hand)
  // expected
  DateTime endTime;
  TimeSpan logged;
  // The activity's list after posting: the entries this activity really completed.
  std::vector<std::int32_t> completedAfter;
  // All the task's done items, including those done before the activity.
  std::vector<std::int32_t> doneAfter;
  S taskStatus;
  std::optional<DateTime> delivered = std::nullopt;  // the task's delivery date, and the deliverable's with it
};

TEST_F(ProjectWork, PostingRollsTheActivityIntoTaskAndDeliverable) {
  // With no end given, the posting time loses its seconds: 10:42:37 becomes 10:42:00, which logs
  // 42 minutes from 10:00. An activity begun at 10:42:20 and posted at 10:42:50 would then end at
  // 10:42:00, before its start, so it ends at its start and logs nothing. A given end is kept,
  // however much later the post comes.
  const std::vector<PostCase> cases{
      {"no end: cut to the minute",
       At(10, 0, 0),
       std::nullopt,
       At(10, 42, 37),
       {},
       {},
       false,
       false,
       At(10, 42, 0),
       TimeSpan(0, 42, 0),
       {},
       {},
       S::Active},
      {"end kept",
       At(10, 0, 0),
       At(11, 30, 0),
       At(12, 5, 9),
       {},
       {},
       false,
       false,
       At(11, 30, 0),
       TimeSpan(1, 30, 0),
       {},
       {},
       S::Active},
      {"posted in its first minute",
       At(10, 42, 20),
       std::nullopt,
       At(10, 42, 50),
       {},
       {},
       false,
       false,
       At(10, 42, 20),
       TimeSpan(0, 0, 0),
       {},
       {},
       S::Active},
      {"unknown and done entries dropped",
       At(10, 0, 0),
       At(10, 30, 0),
       At(11, 0, 0),
       {ActionItem(2, "Two", false), ActionItem(5, "Five", true)},
       {2, 5, 7},
       false,
       false,
       At(10, 30, 0),
       TimeSpan(0, 30, 0),
       {2},
       {2, 5},
       S::Active},
      {"empty list never delivers",
       At(10, 0, 0),
       At(10, 10, 0),
       At(11, 0, 0),
       {},
       {},
       false,
       true,
       At(10, 10, 0),
       TimeSpan(0, 10, 0),
       {},
       {0},
       S::Active},
      {"task already started",
       At(10, 0, 0),
       At(10, 10, 0),
       At(11, 0, 0),
       {},
       {},
       true,
       false,
       At(10, 10, 0),
       TimeSpan(0, 10, 0),
       {},
       {},
       S::Active},
      {"last open item ticked",
       At(10, 0, 0),
       At(10, 20, 0),
       At(11, 0, 0),
       {ActionItem(1, "One", true)},
       {0},
       false,
       false,
       At(10, 20, 0),
       TimeSpan(0, 20, 0),
       {0},
       {0, 1},
       S::Completed,
       At(10, 20, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh project for each case keeps the totals of one out of the next. The owner is shared,
    // each project giving them a new member task.
    const auto work = Create(c.name, FullDefaults());
    for (const auto& item : c.moreItems) work.task->ActionItemsList()->Add(item);
    if (c.allDoneBefore) {
      work.task->ActionItemsList()->Set(0, work.task->ActionItemsList()->Get(0).SetDone(true));
      Settle();
      // Cleared once the tick has settled, so a delivery date found at the end could only come
      // from the post.
      work.task->SetDateDelivered(std::nullopt);
    }
    // Set before the activity starts, to show that an earlier start date is not replaced.
    if (c.taskStarted) work.task->SetActualStartDate(At(8, 0, 0));
    auto activity = Start(work, c.start);
    activity->SetEndTime(c.end);
    activity->SetLoggedCosts(2.5F);
    for (const auto id : c.completed) activity->ActionItemsCompletedList()->Add(id);
    // PostActivity reads the clock, so the time must be set before the call.
    now = c.postedAt;

    Wait(manager->PostActivity(activity));
    Settle();

    const auto readActivity = Read<DbProjectActivity>(activity->RowID());
    EXPECT_EQ(readActivity->Status(), S::Logged);
    EXPECT_EQ(readActivity->EndTime(), c.endTime);
    // Of the entries 2, 5 and 7, only 2 stays: item 5 was done before and the task has no item 7.
    EXPECT_EQ(readActivity->ActionItemsCompletedList()->Snapshot(), c.completedAfter);
    const auto task = Read<DbProjectTasks>(work.task->RowID());
    const auto deliverable = Read<DbProjectDeliverables>(work.deliverable->RowID());
    // The task and its deliverable each receive the full time, here from a single activity.
    EXPECT_EQ(task->LoggedTime(), c.logged);
    EXPECT_EQ(deliverable->LoggedTime(), c.logged);
    EXPECT_FLOAT_EQ(task->LoggedCosts(), 2.5F);
    EXPECT_FLOAT_EQ(deliverable->LoggedCosts(), 2.5F);
    EXPECT_EQ(task->ActualStartDate(), c.taskStarted ? At(8, 0, 0) : c.start);
    // The deliverable gets its start date only together with the task. When the task had one
    // already, the deliverable's stays empty, even if it had none.
    EXPECT_EQ(deliverable->ActualStartDate(), c.taskStarted ? std::nullopt : std::optional(c.start));
    std::vector<std::int32_t> done;
    for (const auto& item : task->ActionItemsList()->Snapshot()) {
      if (item.Done()) done.push_back(item.ID());
    }
    EXPECT_EQ(done, c.doneAfter);
    // The task is completed only when this activity ticked something and no item is left open.
    // Item 0 keeps the case with items 2 and 5 active; the empty list keeps the task active
    // although all is done.
    EXPECT_EQ(task->Status(), c.taskStatus);
    // The delivery date is the activity's end, 10:20, and not the time of posting, 11:00.
    EXPECT_EQ(task->DateDelivered(), c.delivered);
    if (c.delivered) {
      EXPECT_EQ(deliverable->DateDelivered(), c.delivered);
    }
    const auto memberTask = Read<DbMemberTasks>(work.memberTask->RowID());
    EXPECT_FALSE(memberTask->CurrentActivityID());
    // The id stays in the history after the current one is cleared, which is how GetActivity still
    // finds the posted activity.
    EXPECT_THAT(Items(memberTask->ActivityIDList()), ElementsAre(activity->RowID()));
    // The manager keeps the member task as its current one after the post, though it runs nothing.
    EXPECT_EQ(manager->CurrentActivityTask(), work.memberTask);
  }
}

// An activity that ends before it starts would take time off the task and the deliverable:
// posting it is refused before anything changes, and it keeps running.
TEST_F(ProjectWork, PostingAnActivityThatEndsBeforeItStartsIsRefused) {
  const auto work = Create("Backwards", FullDefaults());
  auto activity = Start(work, At(10, 0, 0));
  // One minute before the start, which would log a negative time.
  activity->SetEndTime(At(9, 59, 0));
  activity->SetLoggedCosts(2.5F);
  // A tick and costs are set as well, so each thing a post would carry over can be shown to stay
  // put.
  activity->ActionItemsCompletedList()->Add(0);
  Settle();
  // Caught by hand because the message and the parameter name are checked too.
  try {
    Wait(manager->PostActivity(activity));
    ADD_FAILURE() << "no failure";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "The activity ends at 12/26/2026 9:59:00 AM, before it starts at 12/26/2026 10:00:00 AM.");
    EXPECT_EQ(e.ParamName(), "activity");
  }
  Settle();
  // The status read from the service is unchanged, so the activity can be given another end and
  // posted again.
  EXPECT_EQ(Read<DbProjectActivity>(activity->RowID())->Status(), S::InProgress);
  for (const TimeSpan logged : {Read<DbProjectTasks>(work.task->RowID())->LoggedTime(),
                                Read<DbProjectDeliverables>(work.deliverable->RowID())->LoggedTime()}) {
    EXPECT_EQ(logged, TimeSpan());
  }
  const auto task = Read<DbProjectTasks>(work.task->RowID());
  EXPECT_FLOAT_EQ(task->LoggedCosts(), 0.0F);
  // The start date would have been taken from the activity by a successful post.
  EXPECT_FALSE(task->ActualStartDate());
  EXPECT_FALSE(task->ActionItemsList()->Get(0).Done());
  // The member task still points at it, so it remains the owner's running activity.
  EXPECT_EQ(Read<DbMemberTasks>(work.memberTask->RowID())->CurrentActivityID(), activity->RowID());
}

TEST_F(ProjectWork, CancellingForgetsTheActivityAndTheTaskFallsBackOnlyWhenNothingRuns) {
  const auto work = Create("Garden", FullDefaults());
  // The id alone is enough: no role row is needed for an activity to count as running on the task.
  const auto helper = DbMemberRoleMaster::CreateID(7300, 0);
  const auto theirs = Start(work, At(9, 0, 0), helper);  // another member's, still running
  const auto mine = Start(work, At(9, 5, 0));

  // Finds the member task that has a current activity; GetCurrentActivity then loads the activity
  // itself.
  EXPECT_EQ(Wait(manager->UpdateCurrentActivity()), work.memberTask);
  EXPECT_EQ(Wait(manager->GetCurrentActivity()), mine);
  Wait(manager->CancelActivity(mine));
  // The member task runs nothing now, even before the next update.
  EXPECT_EQ(manager->CurrentActivityTask(), work.memberTask);
  EXPECT_EQ(Wait(manager->GetCurrentActivity()), nullptr);
  Settle();
  EXPECT_EQ(Read<DbProjectActivity>(mine->RowID())->Status(), S::Canceled);
  // Unlike a posted activity, a cancelled one leaves the history too.
  EXPECT_THAT(Items(Read<DbMemberTasks>(work.memberTask->RowID())->ActivityIDList()), IsEmpty());
  EXPECT_EQ(Read<DbProjectTasks>(work.task->RowID())->Status(), S::InProgress);  // theirs still runs
  // Cancelling adds no time, although the activity had a start.
  EXPECT_EQ(Read<DbProjectTasks>(work.task->RowID())->LoggedTime(), TimeSpan(0, 0, 0));

  // Posting another member's activity leaves the owner's member task running its own (a
  // warning); with nothing else running, the task is Active again.
  const auto running = Start(work, At(9, 30, 0));
  Wait(manager->PostActivity(theirs));
  // The member task is cleared only if it runs the activity being posted. Clearing it regardless
  // would lose track of the owner's own.
  EXPECT_EQ(work.memberTask->CurrentActivityID(), running->RowID());
  driver.Step();  // the log delivers its messages in the frame
  EXPECT_THAT(log.Warnings(), Contains(HasSubstr("runs activity " + std::to_string(theirs->RowID()))));
  Wait(manager->CancelActivity(running));
  Settle();
  // The other activity was posted and this one is cancelled, so none is in progress and the task
  // falls back.
  EXPECT_EQ(Read<DbProjectTasks>(work.task->RowID())->Status(), S::Active);
  const auto last = Start(work, At(9, 40, 0));
  // Set by hand while the activity runs. The fall-back applies to a task in progress only, so a
  // completed one is not reopened by the cancel.
  work.task->SetStatus(S::Completed);
  Wait(manager->CancelActivity(last));
  Settle();
  EXPECT_EQ(Read<DbProjectTasks>(work.task->RowID())->Status(), S::Completed);

  // Nothing running: none; a running activity no longer active fails as the list does.
  EXPECT_EQ(Wait(manager->UpdateCurrentActivity()), nullptr);
  EXPECT_EQ(Wait(manager->GetCurrentActivity()), nullptr);
  // Points the member task at another member's activity, cancelled on the next line, to get a
  // current id whose row is inactive.
  work.memberTask->SetCurrentActivityID(theirs->RowID());
  theirs->SetStatus(S::Canceled);
  // The update goes by the id in the member task and does not look at the activity's status; the
  // failure comes only when the activity is loaded.
  ASSERT_EQ(Wait(manager->UpdateCurrentActivity()), work.memberTask);
  try {
    Wait(manager->GetCurrentActivity());
    ADD_FAILURE() << "an inactive activity was answered";
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("DbProjectActivity with the given rowID was not found."));
  }
}

TEST_F(ProjectWork, GetActivityAnswersTheRolesLoggedActivitiesOfTheProject) {
  const auto work = Create("Garden", FullDefaults());
  const auto other = Create("Library", FullDefaults());
  const auto posted = Start(work, At(9, 0, 0));
  // Given an end of its own, so the pinned clock at 9:15 plays no part in the post.
  posted->SetEndTime(At(9, 30, 0));
  Wait(manager->PostActivity(posted));
  const auto cancelled = Start(work, At(10, 0, 0));
  // Cancelling takes the id out of the member task, so this one must be missing from the answer.
  Wait(manager->CancelActivity(cancelled));
  Start(work, At(10, 5, 0), DbMemberRoleMaster::CreateID(7300, 0));  // another member's
  const auto elsewhere = Start(other, At(11, 0, 0));                 // another project's
  // A second member task of the owner on the same task: its activities count as well.
  const auto second = Start(work, At(12, 0, 0));
  // Taken from the first member task and given to the extra one below, so the activity can be
  // found only through the second row.
  work.memberTask->ActivityIDList()->Remove(second->RowID());
  work.memberTask->SetCurrentActivityID(std::nullopt);
  auto extra = DbRow::Create<DbMemberTasks>(S::Active);
  // The project ID is what ties this member task to the query; the deliverable and task IDs
  // complete its link to the same task.
  extra->SetProjectID(work.project->RowID());
  extra->SetDeliverableID(work.deliverable->RowID());
  extra->SetTaskID(work.task->RowID());
  extra->ActivityIDList()->Add(second->RowID());
  Wait(owner->MemberTasksList()->Add(extra));
  Settle();

  // The role comes from the second device, so its member tasks and their lists are loaded from the
  // service.
  const auto role = Read<DbMemberRoleMaster>(owner->MemberRoleID());
  const auto activities = Wait(Extensions::GetActivity(role, work.project->RowID()));
  std::vector<std::int64_t> ids;
  for (const auto& activity : activities) ids.push_back(activity->RowID());
  // The second activity is answered although it was never posted: being listed in a member task of
  // the project is enough, and the status need not be Logged. The order follows the member tasks,
  // the first one's activity before the extra one's.
  EXPECT_THAT(ids, ElementsAre(posted->RowID(), second->RowID()));
  (void)elsewhere;

  // Deactivates the project and leaves the role object as it was. The call then fails because the
  // project is no longer found, rather than answering with an empty list.
  Wait(Client::PermissionUtils::Deactivate(*client, work.project));
  Settle();
  EXPECT_THROW(Wait(Extensions::GetActivity(role, work.project->RowID())), Platform::KeyNotFoundException);
}

}  // namespace
}  // namespace Kelvora::App::Testing

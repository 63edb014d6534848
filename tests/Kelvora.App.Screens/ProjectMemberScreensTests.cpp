// The project member profile and the project permission editor on the test service: a project
// written by another client with two deliverables, the roles "Lead" and "Helper" (Helper's
// default flags View), and members of different rights on the member rows: the owner, Eve who
// may view and edit them, Vic who may only view them, Cy who may do nothing with them. Ann
// (invited, Lead) holds two of its tasks and one of another project, Bob (Lead) only the other
// project's task. The permission editor is checked against the sets a second client reads back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWProjectMemberProfileScreenScript.h"
#include "Kelvora.App.Screens/LW/LWProjectPermissionsScreenScript.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.App/UI/LW/PermissionsRoleItemScript.h"
#include "Kelvora.App/UI/LW/ProjectMemberItemScript.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Toggle.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::PermissionsFlags;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbProjectTasks;
using Client::Tables::DbRoleMaster;
using Data::ResultWithConnection;
using Screens::LW::LWProjectMemberProfileScreenScript;
using Screens::LW::LWProjectPermissionsScreenScript;
using S = Client::DbStatusMasterKeys;
using F = PermissionsFlags;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Registered as a side effect of initialization. The anonymous namespace keeps this name apart
// from the same one in another test file.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kProfile = ScreenName::LWProjectMemberProfile;
constexpr auto kPermissions = ScreenName::LWProjectPermissions;

// The constructor writes the whole scene with `writer`, each step using row IDs of an earlier one:
// members, roles, permission sets, projects, member rows, tasks, assignments. Only then does the
// app refresh its caches. Tests hand the screens the app client's own rows, fetched by AppProject
// and AppMember.
class ProjectMembers : public ScreenTest {
 protected:
  ProjectMembers() {
    owner = NewMember("owner@example.org");
    ann = NewMember("ann@example.org");
    bob = NewMember("bob@example.org");
    cy = NewMember("cy@example.org");
    eve = NewMember("eve@example.org");
    vic = NewMember("vic@example.org");
    lead = InsertRole("Lead");
    helper = InsertRole("Helper");
    // Written straight to the table after the role exists. The bit string has only its lowest bit
    // set, the value 1 of View, which the permission tests expect in the boxes when Helper is
    // chosen.
    Sql("UPDATE \"rm5\" SET \"defaultpermissionsflags\" = B'000001' WHERE \"rowid\" = " + std::to_string(helper->RowID()));
    // Rights on the member rows of Harbour. Everyone gets None, so whoever is not listed, like Cy,
    // has no rights there; Ann needs View to find her own row.
    const auto memberRows =
        InsertSet(F::None, {{eve.role->MemberRoleID(), F::View | F::Edit}, {vic.role->MemberRoleID(), F::View},
                            {ann.role->MemberRoleID(), F::View}});
    project = InsertProject("Harbour", memberRows->RowID());
    // Quay has no set for its member rows. It exists so that tasks outside Harbour can be told
    // from those inside.
    other = InsertProject("Quay", std::nullopt);

    const auto now = Platform::DateTime::UtcNow();
    // Ann has been invited but has not joined, so her date stays empty and the profile shows "--"
    // for it.
    Join(project, ann, S::Invited, {lead->RowID()}, std::nullopt);
    Join(project, bob, S::Active, {lead->RowID()}, now);
    Join(project, cy, S::Active, {}, now);
    Join(project, eve, S::Active, {}, now);
    Join(project, vic, S::Active, {}, now);
    Join(project, owner, S::Active, {}, now);
    Join(other, ann, S::Active, {}, now);
    Join(other, bob, S::Active, {}, now);

    // Fills `tasks` in a fixed order: index 0 is Plan 1, index 1 is Plan 2, index 2 is Build 1.
    // Plan 2 stays unassigned, for the test that assigns it.
    for (const auto& [name, count] : {std::pair{"Plan", 2}, std::pair{"Build", 1}}) {
      auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
      deliverable->SetName(name);
      Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(deliverable));
      for (int i = 1; i <= count; ++i) {
        auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
        task->SetName(std::string(name) + " " + std::to_string(i));
        Client::ServiceTesting::Wait(deliverable->ProjectTasksList()->Add(task));
        tasks.push_back({deliverable, task});
      }
    }
    // Quay's deliverable and task are kept out of `tasks`, whose indexes stand for Harbour alone.
    auto elsewhere = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
    elsewhere->SetName("Dock");
    Client::ServiceTesting::Wait(other->ProjectDeliverablesList()->Add(elsewhere));
    auto dock = Client::DbRow::Create<DbProjectTasks>(S::Active);
    dock->SetName("Dock 1");
    Client::ServiceTesting::Wait(elsewhere->ProjectTasksList()->Add(dock));

    Assign(ann, project, tasks[0].first, tasks[0].second, 3);  // Plan 1
    Assign(ann, project, tasks[2].first, tasks[2].second, 2);  // Build 1
    Assign(ann, other, elsewhere, dock, 4);
    Assign(bob, other, elsewhere, dock, 1);
    // Settle comes first: the app's caches are to be filled from finished writes, including the
    // responsible-member entries that Assign does not wait for.
    Settle();
    Run(database->UpdateCaches());
  }

  std::shared_ptr<DbRoleMaster> InsertRole(const std::string& name) {
    auto role = Client::DbRow::Create<DbRoleMaster>(S::Active);
    role->SetName(name);
    role->SetShortDesc(name + " of the project");
    // The list holds plain 32-bit numbers, so the enum key is cast.
    role->CategoryList()->SetItems(
        {static_cast<std::int32_t>(Client::Tables::DbRelationReputationCategories::Keys::Projects)});
    Client::ServiceTesting::Wait(writer.Insert(role));
    return role;
  }
  // Builds a set from member-role entries. The ID list and the flags list belong together by
  // position, so both are extended in the same pass: entry 0 of one goes with entry 0 of the
  // other.
  std::shared_ptr<DbPermissionsMaster> InsertSet(F everyone, std::vector<std::pair<std::int64_t, F>> entries = {}) {
    auto set = Client::DbRow::Create<DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(everyone);
    for (const auto& [id, flags] : entries) {
      set->MemberRoleIDList()->Add(id);
      set->MemberRoleFlagsList()->Add(flags);
    }
    Client::ServiceTesting::Wait(writer.Insert(set));
    return set;
  }
  // A project of the owner that everyone may view, wanting both roles.
  std::shared_ptr<DbProjectMaster> InsertProject(const std::string& name, std::optional<std::int64_t> membersSet) {
    // Each project gets a set of its own, so a test that changes the permissions of one does not
    // touch another.
    const auto open = InsertSet(F::View);
    auto row = DbProjectMaster::Create(writer, S::Active);
    row->SetMemberRoleID(owner.role->MemberRoleID());
    row->SetName(name);
    Client::PermissionUtils::SetPermissions(*row, *open);
    // An empty value means that the member rows have no set of their own.
    row->SetProjectMembersPID(membersSet);
    row->RoleIDList()->SetItems({lead->RowID(), helper->RowID()});
    Client::ServiceTesting::Wait(writer.Insert(row));
    return row;
  }
  // A membership is two rows: the project's member row and the member's link to the project, both
  // with the same status. The member row has to be stored first because the link carries its
  // RowID.
  void Join(const std::shared_ptr<DbProjectMaster>& to, const Member& who, S status, std::vector<std::int64_t> roles,
            std::optional<Platform::DateTime> joined) {
    auto row = Client::DbRow::Create<DbProjectMembers>(status);
    row->SetMemberRoleID(who.role->MemberRoleID());
    row->RoleIDList()->SetItems(roles);
    row->SetDateJoined(joined);
    Client::ServiceTesting::Wait(to->ProjectMembersList()->Add(row));
    auto link = Client::DbRow::Create<DbMemberProjects>(status);
    link->SetProjectID(to->RowID());
    link->SetProjectMembersRowID(row->RowID());
    Client::ServiceTesting::Wait(who.role->MemberProjectsList()->Add(link));
  }
  // Records an assignment on both sides: a task row for the member and the member's role ID on the
  // task.
  void Assign(const Member& who, const std::shared_ptr<DbProjectMaster>& in,
              const std::shared_ptr<DbProjectDeliverables>& deliverable, const std::shared_ptr<DbProjectTasks>& task,
              int activities) {
    auto row = Client::DbRow::Create<DbMemberTasks>(S::Active);
    row->SetProjectID(in->RowID());
    row->SetDeliverableID(deliverable->RowID());
    row->SetTaskID(task->RowID());
    // Only the number of IDs matters. Each row starts again at 9000, so Ann's rows with 3 and 2
    // activities share IDs and still have to count as 5.
    for (int i = 0; i < activities; ++i) row->ActivityIDList()->Add(9000 + i);
    Client::ServiceTesting::Wait(who.role->MemberTasksList()->Add(row));
    // Not waited for here; the constructor's Settle covers it.
    task->ResponsibleMRIDList()->Add(who.role->MemberRoleID());
  }
  void Settle() {
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }
  // The same project as the app's client holds it. The screens get this row and not the writer's,
  // so that they read and change the app's data.
  std::shared_ptr<DbProjectMaster> AppProject(const std::shared_ptr<DbProjectMaster>& of) {
    return Run(database->Client()->GetRow<DbProjectMaster>(of->RowID(), false));
  }
  // The app client's member row of `who` in the project.
  std::shared_ptr<DbProjectMembers> AppMember(const std::shared_ptr<DbProjectMaster>& appProject, const Member& who) {
    // Ann's invited row has to be among the active ones too. If no row fits, the failure is
    // recorded and null is returned to the caller.
    for (const auto& row : Run(appProject->ProjectMembersList()->TypedGetActive()))
      if (row->MemberRoleID() == who.role->MemberRoleID()) return row;
    ADD_FAILURE() << "no member row of " << who.role->MemberRoleID();
    return nullptr;
  }
  // Signs `viewer` in and opens the project profile of `shown`.
  void OpenProfile(const Member& viewer, const Member& shown) {
    // Comes first, because the connection below is built from the current member to the shown one.
    SignIn(viewer.role);
    const auto appProject = AppProject(project);
    const auto role = Run(members->GetRole(shown.role->MemberRoleID()));
    const auto result = Run(ResultWithConnection::Create(members->Current(), role));
    // The order counts: project, member row, then role with connection. The load reads its
    // arguments by position.
    Open(kProfile, {Data::Arg(appProject), Data::Arg(AppMember(appProject, shown)), Data::Arg(result)});
    // A failed assertion in a helper ends only the helper; the calling test goes on.
    ASSERT_EQ(Shown(), kProfile);
  }
  static std::shared_ptr<LWProjectMemberProfileScreenScript> Profile() {
    return Platform::SceneManager::FindComponent<LWProjectMemberProfileScreenScript>();
  }
  std::string Text(ScreenName screen, const std::string& name) { return driver.ReadText(Path(screen, name)); }
  std::string CellText(const std::string& cell) { return Text(kProfile, "Table/" + cell + "/Label"); }

  // Owner has both projects, Ann is the usual member shown, and the others differ in their rights
  // or tasks.
  Member owner, ann, bob, cy, eve, vic;
  std::shared_ptr<DbRoleMaster> lead, helper;
  std::shared_ptr<DbProjectMaster> project, other;  // the writer's
  // Harbour's tasks, each with its deliverable, in the order they were created.
  std::vector<std::pair<std::shared_ptr<DbProjectDeliverables>, std::shared_ptr<DbProjectTasks>>> tasks;
};

using ProjectMemberProfile = ProjectMembers;

TEST_F(ProjectMemberProfile, CountsCoverOnlyThisProjectAndTheLoadOpensTasksRolesOrHelp) {
  // What the load is expected to open: the tasks if there are any, else the roles, else the help.
  // Ann has 2 tasks, Bob has none but 1 role, Cy has neither.
  enum class Opens { Tasks, Roles, Help };
  struct Case {
    const char* who;
    const Member* member;
    const char* tasks;
    const char* roles;
    const char* activity;
    Opens opens;
  };
  // The help of a cell's field row (help code 0).
  Sql("INSERT INTO \"hm2\" (\"rowid\", \"shortdesc\", \"longdesc\", \"lastupdated\", \"status\") VALUES "
      "(0, 'Roles', 'The roles of the member here.', now() AT TIME ZONE 'UTC', 1)");
  // Ann's activity is 3 for Plan 1 and 2 for Build 1, so 5; the 4 on Quay must not appear. Bob's
  // only task is on Quay, so his counts are 0.
  for (const auto& c : {Case{"ann", &ann, "Tasks: 2", "Roles: 1", "Activity: 5", Opens::Tasks},
                        Case{"bob", &bob, "Tasks: 0", "Roles: 1", "Activity: 0", Opens::Roles},
                        Case{"cy", &cy, "Tasks: 0", "Roles: 0", "Activity: 0", Opens::Help}}) {
    SCOPED_TRACE(c.who);
    OpenProfile(owner, *c.member);
    const auto screen = Profile();
    EXPECT_EQ(CellText("tasksCell"), c.tasks);
    EXPECT_EQ(CellText("rolesCell"), c.roles);
    EXPECT_EQ(CellText("activityCell"), c.activity);
    // The tasks list lies in a panel together with the add row, so its parent is checked; the
    // roles display is shown and hidden by itself.
    const auto tasksPanel = screen->tasksDisplay->Owner()->Parent();
    const auto rolesPanel = screen->rolesDisplay->Owner();
    EXPECT_EQ(tasksPanel->ActiveSelf(), c.opens == Opens::Tasks);
    EXPECT_EQ(rolesPanel->ActiveSelf(), c.opens == Opens::Roles);
    const auto help = Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>();
    EXPECT_EQ(help != nullptr, c.opens == Opens::Help);
    if (help) {
      help->Close();
      Idle();
    }
    if (c.opens == Opens::Tasks) {
      EXPECT_EQ(screen->tasksDisplay->Rows().size(), 2U);  // Plan and Build
      // The add row stays below the rows.
      EXPECT_EQ(tasksPanel->Children().back(), screen->taskAddRow->Owner());
    } else {
      // With a count of 0 there is no list to open, so a click on the cell asks for help.
      EXPECT_EQ(screen->tasksCell->CurrentAction(), UI::CellButtonScript::ClickKind::Help);
    }
  }
}

TEST_F(ProjectMemberProfile, TextsShowTheMemberRowAndOnlyNotesAreStored) {
  OpenProfile(owner, ann);
  EXPECT_EQ(Text(kProfile, "projectButton/projectNameText"), "Harbour");
  // The name text spans more than one line, which the line break proves without fixing the
  // wording.
  EXPECT_THAT(Text(kProfile, "memberNameText"), HasSubstr("\n"));
  EXPECT_EQ(Text(kProfile, "Dates/invitedText"),
            Extensions::ToShortDateString(Profile()->ProjectMember()->DateInvited()));
  EXPECT_EQ(Text(kProfile, "Dates/joinedText"), "--");
  EXPECT_EQ(Text(kProfile, "Dates/completedText"), "--");
  EXPECT_EQ(Text(kProfile, "Dates/statusText"), "Invited");
  EXPECT_TRUE(Find<UI::KVInputField>(kProfile, "taglineField")->ReadOnly());

  Type(kProfile, "notesField", "Knows the tides");
  Idle();
  Settle();
  // A new client has no rows yet, so what it returns comes from the service and not from an
  // instance changed in memory.
  Client::KelvoraClient reader{BaseUrl()};
  const auto stored = Client::ServiceTesting::Wait(reader.GetRow<DbProjectMembers>(Profile()->ProjectMember()->RowID(), false));
  EXPECT_EQ(stored->MemberNotes(), "Knows the tides");
}

// Notes follow the viewer's rights on the member rows: Edit makes them writable, View only
// readable, none hides them. Eve's Edit does not bring the add row, which the owner alone gets
// among these four.
TEST_F(ProjectMemberProfile, EachViewerSeesNotesAndTheAddRowAsItsRightsAllow) {
  struct Case {
    const char* who;
    const Member* viewer;
    bool notesShown;
    bool notesEditable;
    bool addRowShown;
  };
  for (const auto& c : {Case{"owner", &owner, true, true, true}, Case{"eve (View, Edit)", &eve, true, true, false},
                        Case{"vic (View)", &vic, true, false, false}, Case{"cy (none)", &cy, false, false, false}}) {
    SCOPED_TRACE(c.who);
    OpenProfile(*c.viewer, ann);
    const auto screen = Profile();
    EXPECT_EQ(Visible(kProfile, "notesField"), c.notesShown);
    // The read-only state is compared only where the field is shown.
    if (c.notesShown) {
      EXPECT_EQ(!screen->notesField->ReadOnly(), c.notesEditable);
    }
    EXPECT_EQ(screen->taskAddRow->Owner()->ActiveSelf(), c.addRowShown);
  }
}

TEST_F(ProjectMemberProfile, OnesOwnProfileHidesTheConnectionBox) {
  OpenProfile(ann, ann);
  EXPECT_FALSE(Visible(kProfile, "ConnectionDetails"));
  // The same box for another viewer, so the first check cannot pass merely because the box is
  // never shown.
  OpenProfile(owner, ann);
  EXPECT_TRUE(Visible(kProfile, "ConnectionDetails"));
}

TEST_F(ProjectMemberProfile, AssigningATaskRaisesTheCountAndReopensTheRebuiltList) {
  OpenProfile(owner, ann);
  const auto screen = Profile();
  const auto field = screen->taskAddRow->Field();
  const auto path = field->Owner()->Path();
  // Typed in lower case and still expected to reach Plan 2, which is `tasks[1]`. Ending the edit
  // is what submits the text.
  driver.TypeText(path, "2. plan 2");
  driver.EndEdit(path);
  Idle();
  EXPECT_EQ(CellText("tasksCell"), "Tasks: 3");
  const auto tasksPanel = screen->tasksDisplay->Owner()->Parent();
  EXPECT_EQ(screen->CurrentDisplay(), tasksPanel);
  // Still two rows, because they stand for deliverables: Plan 2 joins Plan 1 under Plan, and the
  // count inside that row rises to 2.
  ASSERT_EQ(screen->tasksDisplay->Rows().size(), 2U);
  const auto plan = std::static_pointer_cast<UI::LW::MemberTaskDeliverableItemScript>(screen->tasksDisplay->Rows()[0]);
  EXPECT_EQ(plan->TasksDisplay()->Rows().size(), 2U) << "the rebuilt list holds the new task";
  // The rebuilt rows have to go above the add row, not after it.
  EXPECT_EQ(tasksPanel->Children().back(), screen->taskAddRow->Owner());
  Settle();
  Client::KelvoraClient reader{BaseUrl()};
  const auto task = Client::ServiceTesting::Wait(reader.GetRow<DbProjectTasks>(tasks[1].second->RowID(), false));
  // Read from the service: Ann is the only one responsible, so the assignment was written on the
  // task as well.
  EXPECT_THAT(task->ResponsibleMRIDList()->Snapshot(), ElementsAre(ann.role->MemberRoleID()));
}

TEST_F(ProjectMemberProfile, ItOpensFromTheMembersListAndLeadsToTheProjectAndTheProfile) {
  // Ann's own row: the member search answers for members the viewer may see.
  SignIn(ann.role);
  Open(ScreenName::LWProject, {Data::Arg(AppProject(project))});
  driver.Click(Path(ScreenName::LWProject, "Table/Members"));
  Idle();
  std::shared_ptr<Platform::GameObject> annRow;
  for (const auto& row : Find<UI::LW::ProjectMemberItemScript>(ScreenName::LWProject, "Lists/ProjectMembers/ProjectMemberItem")
                             ->Rows()) {
    const auto member = std::static_pointer_cast<UI::LW::ProjectMemberItemScript>(row);
    // Compares role IDs, as the order of the rows is not part of the test. The pointer stays null
    // if Ann is not listed, and the assertion below stops before it is used.
    if (member->Item()->MemberRoleID() == ann.role->MemberRoleID()) annRow = member->Owner();

  }
  ASSERT_NE(annRow, nullptr);
  ASSERT_TRUE(annRow->GetComponent<Platform::Button>()->Click());
  Idle();
  ASSERT_EQ(Shown(), kProfile);
  EXPECT_EQ(CellText("tasksCell"), "Tasks: 2");
  EXPECT_EQ(Profile()->MemberRole()->MemberRoleID(), ann.role->MemberRoleID());

  driver.Click(Path(kProfile, "profileImage"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::MemberProfile);
  // Going back must load the project profile again with the arguments it was left with, so the
  // counts have to be the same as before.
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kProfile);
  EXPECT_EQ(CellText("activityCell"), "Activity: 5");  // rebuilt from its return data
  driver.Click(Path(kProfile, "projectButton"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::LWProject);
}

TEST_F(ProjectMemberProfile, BadArgumentsAndAMissingRoleFailTheLoad) {
  // A normal opening first: it supplies a loaded screen and valid arguments, of which each case
  // below spoils one.
  OpenProfile(owner, ann);
  const auto screen = Profile();
  const auto appProject = screen->Project();
  const auto result = Run(ResultWithConnection::Create(members->Current(), screen->MemberRole()));
  const auto message = [&](const Data::Args& args) -> std::string {
    try {
      Run(screen->OnScreenLoaded(args));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  };
  // Only the project is given, so the member row at the second place is missing.
  EXPECT_EQ(message(Data::Args({Data::Arg(appProject)})), "There was no data at the given index in the collection.");
  // All three places are filled, but a number stands where the member row belongs.
  EXPECT_THAT(message(Data::Args({Data::Arg(appProject), Data::Arg(std::int32_t{3}), Data::Arg(result)})),
              HasSubstr("Data type: "));
  // A member row naming no role, and one naming a role the service lacks: the member service's
  // failures end the load.
  struct Stray {
    // Role ID put on the member row, and the exact failure text expected from the load.
    std::int64_t role;
    const char* failure;
  };
  // The first names no role by the None key, which is -100 as the text shows; the second is an
  // ordinary number that no role has. Each has its own failure text.
  for (const auto& c : {Stray{Client::Tables::DbMemberRoleMaster::None, "No member role with ID -100 was found."},
                        Stray{987654321, "A DbMemberRoleMaster with the given pKey was not found."}}) {
    SCOPED_TRACE(c.role);
    auto stray = Client::DbRow::Create<DbProjectMembers>(S::Active);
    stray->SetMemberRoleID(c.role);
    // The row is written by `writer` and read back through the app's client below, so the load
    // gets it like any other row of the project.
    Client::ServiceTesting::Wait(project->ProjectMembersList()->Add(stray));
    Settle();
    const auto appStray = Run(database->Client()->GetRow<DbProjectMembers>(stray->RowID(), false));
    EXPECT_EQ(message(Data::Args({Data::Arg(appProject), Data::Arg(appStray), Data::Arg(result)})), c.failure);
  }
}

class ProjectPermissions : public ProjectMembers {
 protected:
  void OpenPermissions(const Member& viewer, const std::shared_ptr<DbProjectMaster>& of) {
    SignIn(viewer.role);
    Open(kPermissions, {Data::Arg(AppProject(of))});
    ASSERT_EQ(Shown(), kPermissions);
    const auto screen = Screen();
    // Waits until each box listens to its toggle; a tap before that would change the box without
    // reaching the screen.
    driver.RunUntil([&] {
      for (const auto& box : screen->permissionToggles)
        if (!box->Listening()) return false;
      return true;
    });
  }
  static std::shared_ptr<LWProjectPermissionsScreenScript> Screen() {
    return Platform::SceneManager::FindComponent<LWProjectPermissionsScreenScript>();
  }
  // The flags whose boxes are on.
  static int BoxesOn() {
    // Joins the flags of the boxes that are on into one number: View (1) and Add (4) give 5.
    int on = 0;
    for (const auto& box : Screen()->permissionToggles)
      if (box->IsOn()) on |= static_cast<int>(box->Permission());
    return on;
  }
  void Tap(const std::string& flag) {
    driver.Click(Path(kPermissions, "Flags/" + flag));
    Idle();
  }
  // Chooses the role row named `name` in the picker.
  void ChooseRole(const std::string& name) {
    // Compares the shown names and takes the first match. Returning at once matters, since a
    // second click on a toggle could undo the first.
    for (const auto& row : Screen()->rolesDisplay->Rows()) {
      const auto item = std::static_pointer_cast<UI::LW::PermissionsRoleItemScript>(row);
      if (item->nameText->GetText() == name) {
        item->GetComponent<Platform::Toggle>()->Click();
        Idle();
        return;
      }
    }
    ADD_FAILURE() << "no role row " << name;
  }
  // Settle first, then a new client, so the set is read as the service holds it after the app's
  // writes.
  std::shared_ptr<DbPermissionsMaster> ReadSet(std::int64_t id) {
    Settle();
    Client::KelvoraClient reader{BaseUrl()};
    return Client::ServiceTesting::Wait(reader.GetRow<DbPermissionsMaster>(id, false));
  }
  std::shared_ptr<DbProjectMaster> ReadProject(const std::shared_ptr<DbProjectMaster>& of) {
    Settle();
    Client::KelvoraClient reader{BaseUrl()};
    return Client::ServiceTesting::Wait(reader.GetRow<DbProjectMaster>(of->RowID(), false));
  }
};

// The flags depend on each other, so one tap may change several boxes. After each tap the screen's
// flags, the boxes and the app's permission row must agree.
TEST_F(ProjectPermissions, TheFlagRuleWritesAnyMembersFlags) {
  OpenPermissions(owner, project);
  const auto screen = Screen();
  EXPECT_EQ(Text(kPermissions, "projectNameText"), "Permissions for Harbour");
  // The set has no flags for involved members yet, so the boxes start with those of everyone,
  // which is View.
  EXPECT_EQ(BoxesOn(), 1) << "no involved flags: everyone's View";
  EXPECT_TRUE(Visible(kPermissions, "Flags"));
  EXPECT_FALSE(Visible(kPermissions, "inheritMessage"));
  struct Case {
    int start;  // -1: as loaded
    const char* tapped;
    int expected;
  };
  // Taking Add from 21 (16+4+1) leaves 17. EditPermissions brings all six bits, 63. Taking away
  // either permission flag drops both, 32 and 2, leaving 29. Without View nothing remains, and
  // Edit from 0 brings View along: 8+1 is 9.
  for (const auto& c : {Case{-1, "Add", 5}, Case{21, "Add", 17}, Case{21, "EditPermissions", 63},
                        Case{63, "EditPermissions", 29}, Case{63, "ViewPermissions", 29}, Case{29, "View", 0},
                        Case{0, "Edit", 9}}) {
    SCOPED_TRACE(std::string(c.tapped) + " from " + std::to_string(c.start));
    if (c.start >= 0) {
      // Sets the start value directly and redraws, so that each case begins from a known state
      // whatever the case before it left.
      screen->SetCurrentFlags(static_cast<F>(c.start));
      screen->DisplayPermissions();
      EXPECT_EQ(BoxesOn(), c.start);
    }
    Tap(c.tapped);
    EXPECT_EQ(static_cast<int>(screen->CurrentFlags()), c.expected);
    EXPECT_EQ(BoxesOn(), c.expected);
    EXPECT_EQ(screen->CurrentPermissionsRow()->InvolvedFlags(), static_cast<F>(c.expected));
  }
  // The last case ended at 9, View and Edit, so that is what must have been stored. The tap writes
  // neither the everyone flags nor a role entry.
  const auto stored = ReadSet(project->PermissionsID());
  EXPECT_EQ(stored->InvolvedFlags(), F::View | F::Edit);
  EXPECT_EQ(stored->EveryoneFlags(), F::View) << "never written here";
  EXPECT_TRUE(stored->RoleIDList()->Snapshot().empty());
}

// Role IDs and role flags match by position, but the flags list may be shorter. Helper's first
// change has to land at Helper's own index without moving another role's flags.
TEST_F(ProjectPermissions, ARolesFirstChangeListsItAtItsOwnPosition) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> ids;
    std::vector<F> flags;
    std::vector<std::int64_t> expectedIDs;
    std::vector<F> expectedFlags;
  };
  const auto l = lead->RowID();
  const auto h = helper->RowID();
  // Helper's default View plus the tapped Delete.
  const auto vd = F::View | F::Delete;
  // Empty lists put Helper at 0. With both listed and one flag stored, Helper's goes to 1. With
  // only Lead listed and no flags, Helper is added at 1 and Lead's gap is filled with None.
  for (const auto& c : {Case{"unlisted", {}, {}, {h}, {vd}},
                        Case{"listed without flags", {l, h}, {F::View | F::Add}, {l, h}, {F::View | F::Add, vd}},
                        Case{"unlisted after a listed role without flags", {l}, {}, {l, h}, {F::None, vd}}}) {
    SCOPED_TRACE(c.name);
    // Each case needs a set whose role lists have not been changed by the case before.
    const auto fresh = InsertProject(std::string("Pier ") + c.name, std::nullopt);
    const auto set = Client::ServiceTesting::Wait(writer.GetRow<DbPermissionsMaster>(fresh->PermissionsID(), false));
    set->RoleIDList()->SetItems(c.ids);
    set->RoleFlagsList()->SetItems(c.flags);
    // The prepared lists must be stored before the app reads the set.
    Settle();
    OpenPermissions(owner, fresh);
    ChooseRole("Helper");
    EXPECT_EQ(BoxesOn(), 1) << "Helper's default flags";
    Tap("Delete");
    EXPECT_EQ(BoxesOn(), static_cast<int>(vd));
    const auto stored = ReadSet(fresh->PermissionsID());
    EXPECT_EQ(stored->RoleIDList()->Snapshot(), c.expectedIDs);
    EXPECT_EQ(stored->RoleFlagsList()->Snapshot(), c.expectedFlags);
    // A change made for a role must not create flags for the involved members.
    EXPECT_FALSE(stored->InvolvedFlags().has_value());
  }
}

TEST_F(ProjectPermissions, AnObjectFollowingTheProjectGetsItsOwnCopyOnlyThroughTheButton) {
  struct Case {
    const char* toggle;
    // Reads which set the object has of its own; nullopt means it follows the project. The lambdas
    // capture nothing, so they convert to this plain function pointer.
    std::optional<std::int64_t> (*pid)(const DbProjectMaster&);
  };
  for (const auto& c : {Case{"deliverablesToggle", [](const DbProjectMaster& p) { return p.ProjectDeliverablesPID(); }},
                        Case{"tasksToggle", [](const DbProjectMaster& p) { return p.ProjectTasksPID().PermissionsID(); }}}) {
    SCOPED_TRACE(c.toggle);
    // Both rounds can use one project: the first gives only the deliverables a copy, so the tasks
    // still follow.
    OpenPermissions(owner, project);
    const auto screen = Screen();
    // A role is chosen beforehand so that the switch to another object has a choice to reset.
    ChooseRole("Lead");
    driver.Click(Path(kPermissions, std::string("Objects/") + c.toggle));
    Idle();
    EXPECT_EQ(screen->rolesDisplay->SelectedRole(), nullptr) << "any member again";
    EXPECT_TRUE(Visible(kPermissions, "inheritMessage"));
    EXPECT_FALSE(Visible(kPermissions, "Flags"));
    EXPECT_FALSE(Visible(kPermissions, "Roles"));
    screen->SetCurrentFlags(F::All);  // the project's set is not this object's to edit
    EXPECT_FALSE(ReadSet(project->PermissionsID())->InvolvedFlags().has_value());

    driver.Click(Path(kPermissions, "inheritMessage/copyButton"));
    Idle();
    EXPECT_FALSE(Visible(kPermissions, "inheritMessage"));
    EXPECT_TRUE(Visible(kPermissions, "Flags"));
    const auto own = c.pid(*ReadProject(project));
    ASSERT_TRUE(own.has_value());
    EXPECT_NE(*own, project->PermissionsID());
    EXPECT_EQ(screen->CurrentPermissionsRow()->RowID(), *own);
    // The copy begins with what the project's set allows, everyone's View, hence 1. Add then makes
    // it View and Add, in the copy alone.
    EXPECT_EQ(BoxesOn(), 1);
    Tap("Add");
    EXPECT_EQ(ReadSet(*own)->InvolvedFlags(), F::View | F::Add);
    EXPECT_FALSE(ReadSet(project->PermissionsID())->InvolvedFlags().has_value()) << "the project's set is apart";
  }
}

// Eve may edit the member rows but has only everyone's View on the project itself, so this screen
// must refuse her.
TEST_F(ProjectPermissions, WithoutEditPermissionsEveryBoxIsLockedAndNothingIsWritten) {
  OpenPermissions(eve, project);
  const auto screen = Screen();
  EXPECT_FALSE(screen->CanEdit());
  for (const auto& box : screen->permissionToggles) {
    EXPECT_FALSE(box->GetComponentInChildren<Platform::Toggle>(true)->Interactable());
  }
  Tap("Add");
  // Goes past the locked boxes and calls the screen directly, so the refusal must lie in the
  // screen and not only in the disabled toggles.
  screen->SetCurrentFlags(F::All);
  EXPECT_EQ(BoxesOn(), 1);
  driver.Click(Path(kPermissions, "Objects/deliverablesToggle"));
  Idle();
  EXPECT_TRUE(Visible(kPermissions, "inheritMessage"));
  driver.Click(Path(kPermissions, "inheritMessage/copyButton"));
  Idle();
  // Neither click may leave a trace: no copied set for the deliverables and no involved flags on
  // the project's own set.
  EXPECT_FALSE(ReadProject(project)->ProjectDeliverablesPID().has_value());
  EXPECT_FALSE(ReadSet(project->PermissionsID())->InvolvedFlags().has_value());
}

}  // namespace
}  // namespace Kelvora::App::Testing

// The two project role editors on the project world: its catalogue roles Lead and Helper (and
// a new Mentor) in the Projects category, the project asking for [Lead, Helper] and the member
// holding Lead; the editors on the project screen, driven through their buttons and role
// fields; what a save writes is read back by another client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/UI/LW/ProjectMemberRolesDisplayScript.h"
#include "Kelvora.App/UI/LW/ProjectRolesDisplayScript.h"
#include "Kelvora.App/UI/RolesDisplayTemplates.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Platform/Engine/Log.h"
#include "tests/Integration/AppProjectWidgets/ProjectWorldTest.h"

namespace Kelvora::App::Testing {
namespace {

using UI::LW::ProjectMemberRolesDisplayScript;
using UI::LW::ProjectRolesDisplayScript;
using RoleRow = UI::RolesDisplayScript::RoleRowScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs both role editors through the same cycle: initialize with the project (and a role list for
// the member editor), display, enter edit mode, change rows, then save or go back. The editors
// share one base display, so Edit, AddTyped, Changeable and Texts serve both. Checks follow the
// change from the rows on screen to the app's lists and then, through Stored, to what a new client
// reads. The category and minimum length are set by SQL before the caches load, as the role fields
// depend on them.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class ProjectRoles : public ProjectWorldTest {
 protected:
  ProjectRoles() {
    Sql("INSERT INTO \"rrc\" (\"rowid\", \"name\", \"lastupdated\", \"status\") VALUES (62, 'Projects', now(), 1)");
    // Without a condition this covers every role present so far, the retired one included. Mentor
    // is inserted afterwards and so needs its own update below.
    Sql("UPDATE \"rm5\" SET \"categorylist\" = '{62}'");
    mentor = InsertRole("Mentor", S::Active);
    Sql("UPDATE \"rm5\" SET \"categorylist\" = '{62}' WHERE \"rowid\" = " + std::to_string(mentor->RowID()));
    ScreenField(ScreenName::LWProject, "Role Name");
    Sql("UPDATE \"fm2\" SET \"mincharacters\" = 2 WHERE \"name\" = 'Role Name'");
    // Both caches are loaded after the last SQL change and before the screen opens, so the editors
    // see the category, Mentor and the minimum.
    Run(database->UpdateCaches());
    Run(projects->UpdateCaches());
    SignInAs(owner);
    Open(ScreenName::LWProject);
  }

  static std::shared_ptr<Platform::GameObject> Canvas() {
    return Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
  }
  template <typename T>
  std::shared_ptr<T> Build() {
    return UI::BuildRolesDisplay<T>("Roles", Canvas(), {0, 0}, {1, 0.8f});
  }
  // The member's project-member row as the app's client reads it.
  std::shared_ptr<DbProjectMembers> MemberRow(const std::shared_ptr<DbProjectMaster>& mine) {
    // Goes through the app's project, so the role list of the returned row is the app's own and a
    // save through the editor is sent by the app's client. Without a match the test is marked
    // failed and null is returned.
    for (const auto& row : Run(mine->ProjectMembersList()->TypedGetActive()))
      if (row->MemberRoleID() == member.role->MemberRoleID()) return row;
    ADD_FAILURE() << "no member row";
    return nullptr;
  }
  void Edit(const UI::RolesDisplayScript& display) {
    display.editButton->Click();
    // Each role field receives its database field some frames later. Waiting for all of them keeps
    // a test from judging a row before its rules are there.
    for (const auto& row : display.Roles())
      driver.RunUntil([&] { return row->Field()->DbField() != nullptr; }, kManyFrames);
  }
  // A new row with text typed into it character by character, as typing changes the text.
  void AddTyped(UI::RolesDisplayScript& display, const std::string& text) {
    display.addButton->Click();
    // A new row is added at the end, which is why the last one is taken.
    const auto row = display.Roles().back();
    driver.RunUntil([&] { return row->Field()->DbField() != nullptr; }, kManyFrames);
    // "Lead" passes through "L", "Le" and "Lea", so the field also handles the unfinished texts,
    // as it does for a user.
    for (const char c : text) row->Field()->SetText(row->Field()->Text() + c);
  }
  // True only if the text can be edited and the delete button is shown; one of the two missing
  // makes the row locked.
  static bool Changeable(const RoleRow& row) {
    return row.Field()->IsInteractable() && row.DeleteButton()->Owner()->ActiveSelf();
  }
  static std::vector<std::string> Texts(const UI::RolesDisplayScript& display) {
    std::vector<std::string> texts;
    for (const auto& row : display.Roles()) texts.push_back(row->Field()->Text());
    return texts;
  }
  // A row as another client reads it, once the app's updates are done.
  template <typename T>
  std::shared_ptr<T> Stored(std::int64_t key) {
    Run(database->Client()->WaitUntilFinished());
    // A new client for each read, so the answer comes from the service and not from rows read
    // earlier in the test.
    readers_.push_back(std::make_unique<Client::KelvoraClient>(BaseUrl()));
    return Client::ServiceTesting::Wait(readers_.back()->GetRow<T>(key, false));
  }

  std::shared_ptr<DbRoleMaster> mentor;

 private:
  std::vector<std::unique_ptr<Client::KelvoraClient>> readers_;  // each outlives the rows it read
};

TEST_F(ProjectRoles, ARoleAMemberHoldsStaysAndTheLastRowCanBeRemoved) {
  const auto mine = AppProject();
  const auto display = Build<ProjectRolesDisplayScript>();
  display->Initialize(mine);
  Run(display->Display());
  EXPECT_THAT(Texts(*display), ElementsAre("Lead", "Helper"));
  // Helper is wanted by the project but held by no member, so it is missing here and its row stays
  // free to change.
  EXPECT_THAT(display->assignedRoles, ElementsAre(lead->RowID()));
  EXPECT_FALSE(Changeable(*display->Roles()[0])) << "outside edit mode";

  Edit(*display);
  EXPECT_FALSE(Changeable(*display->Roles()[0])) << "Lead, which the member holds";
  EXPECT_TRUE(Changeable(*display->Roles()[1])) << "Helper";
  // The second Lead is refused as a duplicate but can be deleted, since the first row still covers
  // the role the member holds.
  AddTyped(*display, "Lead");
  EXPECT_FALSE(display->Roles()[2]->Field()->IsValid()) << "a second Lead";
  EXPECT_TRUE(Changeable(*display->Roles()[2])) << "a later row of a held role";
  // The last row goes first, so index 1 still means Helper in the next line.
  display->Roles()[2]->DeleteButton()->Click();
  display->Roles()[1]->DeleteButton()->Click();
  ASSERT_TRUE(display->saveButton->IsInteractable());
  display->saveButton->Click();
  // Saving leaves edit mode at once, and the app's own row already has the new list before the
  // service is asked.
  EXPECT_FALSE(display->Interactable());
  EXPECT_THAT(mine->RoleIDList()->Snapshot(), ElementsAre(lead->RowID()));
  EXPECT_THAT(Stored<DbProjectMaster>(project->RowID())->RoleIDList()->Snapshot(), ElementsAre(lead->RowID()));
}

TEST_F(ProjectRoles, BackWhileEditingStaysAndUndoes) {
  const auto display = Build<ProjectRolesDisplayScript>();
  display->Initialize(AppProject());
  Run(display->Display());
  Edit(*display);
  // This changes the rows on screen only; the project's list is untouched until a save.
  display->Roles()[1]->DeleteButton()->Click();
  EXPECT_THAT(Texts(*display), ElementsAre("Lead"));

  // Going back is possible only some frames after the screen has opened.
  driver.RunUntil([] { return app()->CanGoBack(); }, kManyFrames);
  Run(app()->GoBack());
  // The back step is used up by leaving edit mode, so the same screen is still shown and Helper is
  // back in its old place.
  driver.RunUntil([&] { return !display->Interactable(); }, kManyFrames);
  EXPECT_EQ(Shown(), ScreenName::LWProject);
  EXPECT_THAT(Texts(*display), ElementsAre("Lead", "Helper"));
  EXPECT_THAT(Stored<DbProjectMaster>(project->RowID())->RoleIDList()->Snapshot(),
              ElementsAre(lead->RowID(), helper->RowID()));
}

// The member keeps at least one role; a new role reaches the project's list, a role taken away
// stays in it.
TEST_F(ProjectRoles, TheMembersLastRoleIsLockedAndNewRolesJoinTheProject) {
  const auto mine = AppProject();
  const auto joined = MemberRow(mine);
  const auto display = Build<ProjectMemberRolesDisplayScript>();
  // The editor works on the member's own list and also knows the project, whose list it extends on
  // save.
  display->Initialize(mine, joined->RoleIDList());
  Run(display->Display());
  Edit(*display);
  EXPECT_FALSE(Changeable(*display->Roles()[0])) << "the only role";

  AddTyped(*display, "Mentor");
  ASSERT_TRUE(display->Roles()[1]->Field()->IsValid());
  display->saveButton->Click();
  // Mentor is added at the end of both lists: the member gets Lead, Mentor and the project Lead,
  // Helper, Mentor.
  EXPECT_THAT(Stored<DbProjectMembers>(joined->RowID())->RoleIDList()->Snapshot(),
              ElementsAre(lead->RowID(), mentor->RowID()));
  EXPECT_THAT(Stored<DbProjectMaster>(project->RowID())->RoleIDList()->Snapshot(),
              ElementsAre(lead->RowID(), helper->RowID(), mentor->RowID()));

  // The save ended edit mode, so it has to be entered again. With two roles neither row is locked
  // any more.
  Edit(*display);
  EXPECT_TRUE(Changeable(*display->Roles()[0])) << "two roles";
  EXPECT_TRUE(Changeable(*display->Roles()[1])) << "two roles";
  display->Roles()[0]->DeleteButton()->Click();
  // Row 0 is now Mentor, which moved up when Lead was deleted, and as the only role left it is
  // locked in turn.
  EXPECT_FALSE(Changeable(*display->Roles()[0])) << "one left";
  display->saveButton->Click();
  EXPECT_THAT(Stored<DbProjectMembers>(joined->RowID())->RoleIDList()->Snapshot(), ElementsAre(mentor->RowID()));
  EXPECT_THAT(Stored<DbProjectMaster>(project->RowID())->RoleIDList()->Snapshot(),
              ElementsAre(lead->RowID(), helper->RowID(), mentor->RowID()))
      << "Lead stays wanted";
}

TEST_F(ProjectRoles, AnInvitationsPlainListChangesAndTheProjectsListIsWritten) {
  const auto mine = AppProject();
  // This list belongs to no database row, so the change is read from the list itself and only the
  // project's list is read back.
  auto offered = std::make_shared<Client::RegistrableList<std::int64_t>>(std::vector<std::int64_t>{helper->RowID()});
  const auto display = Build<ProjectMemberRolesDisplayScript>();
  display->Initialize(mine, offered);
  Run(display->Display());
  Edit(*display);
  AddTyped(*display, "Mentor");
  display->saveButton->Click();
  EXPECT_THAT(offered->Snapshot(), ElementsAre(helper->RowID(), mentor->RowID()));
  // Helper was already wanted and is not added twice; only Mentor is new.
  EXPECT_THAT(Stored<DbProjectMaster>(project->RowID())->RoleIDList()->Snapshot(),
              ElementsAre(lead->RowID(), helper->RowID(), mentor->RowID()));
}

// A stored role that the catalogue no longer offers opens as an empty row with one warning; the
// set cannot be saved until that row names a role.
TEST_F(ProjectRoles, ARetiredRoleOpensAsAnEmptyRow) {
  project->RoleIDList()->Add(retired->RowID());
  // The app must not read the project before the retired role has been stored in it.
  EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  const auto mine = AppProject();
  const auto roles = Build<ProjectRolesDisplayScript>();
  roles->Initialize(mine);
  const auto members = Build<ProjectMemberRolesDisplayScript>();
  // Neither key can be offered: the first is the retired role, the second a key that no role here
  // was given. Each opens its own empty row.
  auto offered = std::make_shared<Client::RegistrableList<std::int64_t>>(std::vector<std::int64_t>{retired->RowID(), 987654});
  members->Initialize(mine, offered);
  struct Case {
    const char* name;
    std::shared_ptr<UI::RolesDisplayScript> display;
    std::vector<std::string> texts;
    std::size_t warnings;
  };
  // The project has one unusable role beside Lead and Helper and so one warning; the offered list
  // has two and gives two.
  for (const auto& c : {Case{"project", roles, {"Lead", "Helper", ""}, 1}, Case{"member", members, {"", ""}, 2}}) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, otherwise the second count would include the first editor's warning.
    log.Clear();
    Run(c.display->Display());
    EXPECT_EQ(Texts(*c.display), c.texts);
    EXPECT_FALSE(c.display->Roles().back()->SelectedRole());
    // Log messages wait in a queue, so they are delivered before they are counted.
    Platform::Log::DeliverQueued();
    std::size_t warned = 0;
    for (const auto& text : log.Warnings()) warned += text.find("no longer active") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warned, c.warnings);
    Edit(*c.display);
    c.display->Roles().back()->Field()->SetText("");
    // Marking the set as changed rules out the other reason for a locked save button, that there
    // is nothing to save. What remains is the empty row.
    c.display->SetHasChanged(true);
    EXPECT_FALSE(c.display->saveButton->IsInteractable()) << "the empty row needs a choice";
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing

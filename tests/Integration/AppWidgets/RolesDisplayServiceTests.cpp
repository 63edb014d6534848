// The connection roles display against the test service: two connected members whose rows carry
// Group roles of the catalogue, the real database, sphere and project managers, the display on
// the connection-management screen; what a save writes is read back by another client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/UI/LC/ConnectionRolesDisplayScript.h"
#include "Kelvora.App/UI/Popups/PickRolePopupScript.h"
#include "Kelvora.App/UI/RolesDisplayTemplates.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberConnections;
using Client::Tables::DbRoleMaster;
using UI::LC::ConnectionRolesDisplayScript;
using S = Client::DbStatusMasterKeys;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Nothing reads this pointer; it is there so that Register() runs while the program's statics are
// initialised, ahead of the tests.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// Entries of a connection row's status list, where the entry at an index belongs to the role at
// the same index of its role list. They are 16-bit so that the vectors built from them match the
// list's item type.
constexpr std::int16_t kActive = 1;
constexpr std::int16_t kInactive = -1;
constexpr std::int16_t kPending = 2;

// The constructor seeds the catalogue and loads the managers' caches. A test then writes
// connection rows with Side, opens the display over them with Show, changes it through Edit and
// Type, and reads the outcome with Stored. Seeding and reading back go through clients other than
// the app's, so an expectation on a stored row holds only if the app's save really reached the
// service.
class ConnectionRoles : public SignInTest {
 protected:
  ConnectionRoles() : SignInTest(true, /*fakePhotos=*/true) {
    RegisterRecorder(ScreenName::LCManageConnection);
    // Two categories, so that a role outside Group exists and the picker's filtering can be seen.
    Sql("INSERT INTO \"rrc\" (\"rowid\", \"name\", \"lastupdated\", \"status\") VALUES (31, 'Group', now(), 1), "
        "(9, 'Business', now(), 1)");
    // The link between features and fields is written from both ends: the id list here and the
    // feature id passed to each Field call below. A field added to one end has to be added to the
    // other.
    Sql("INSERT INTO \"fm\" (\"rowid\", \"name\", \"featurecategory\", \"type\", \"helpcode\", \"fieldidlist\", "
        "\"lastupdated\", \"status\") VALUES (930, 'LCManageConnection', 5, '', 0, '{931}', "
        "now() AT TIME ZONE 'UTC', 1), (1, 'App', 5, '', 0, '{932,933,934,935,936}', now() AT TIME ZONE 'UTC', 1)");
    Field(931, "Role Name", "930", "2, 40, NULL, NULL, NULL");
    Field(932, "Pick Role Window", "1", "0, 40, 'Pick a Role', 'New Role', NULL");
    Field(933, "New Role Name", "1", "2, 40, NULL, NULL, $j${\"InvalidAlert\": \"That role exists\"}$j$");
    // The $j$ pair is PostgreSQL dollar quoting, which lets the JSON stand in the statement
    // without escaping.
    Field(934, "Qualifications", "1", "0, 400, NULL, NULL, NULL");
    Field(935, "Short Desc", "1", "0, 400, NULL, NULL, NULL");
    Field(936, "Long Desc", "1", "0, 400, NULL, NULL, NULL");
    // The insertion order fixes the indexes the tests use, so roles[3] is Tester. Broker goes into
    // the other category and its id is not kept.
    for (const char* name : {"Developer", "Designer", "Mentor", "Tester"}) roles.push_back(InsertRole(name, 31));
    InsertRole("Broker", 9);
    // The rows above were written past the app's own client, so the caches are loaded only after
    // the last insert. The casts below need the real managers in their slots, since the results
    // are used without a null check.
    Run(database->UpdateCaches());
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
    Run(std::dynamic_pointer_cast<AppManager::ProjectManager>(AppManager::Projects())->UpdateCaches());

    ann = NewMember("ann@example.org");
    bob = NewMember("bob@example.org");
  }

  // The last argument is spliced in as raw SQL and must supply five values in column order:
  // minimum and maximum length, value1, value2 and the JSON. For example, "2, 40, NULL, NULL,
  // NULL" allows 2 to 40 characters and leaves the rest null. Names are not escaped either, so a
  // single quote in one would break the statement.
  static void Field(std::int64_t key, const std::string& name, const std::string& feature, const std::string& values) {
    Sql("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", \"lastupdated\", \"status\", "
        "\"mincharacters\", \"maxcharacters\", \"value1\", \"value2\", \"jsonvalue\") VALUES (" +
        std::to_string(key) + ", '" + name + "', '{" + feature + "}', 0, now() AT TIME ZONE 'UTC', 1, " + values + ")");
  }
  std::int64_t InsertRole(const std::string& name, std::int32_t category) {
    auto role = Client::DbRow::Create<DbRoleMaster>(S::Active);
    role->SetName(name);
    role->SetShortDesc(name + " of the group");
    role->CategoryList()->SetItems({category});
    Client::ServiceTesting::Wait(writer.Insert(role));
    // Read after the insert has completed, because no id is set on the row here.
    return role->RowID();
  }
  // One side of the connection, written by another client: from's row pointing at to.
  std::int64_t Side(const Member& from, const Member& to, std::vector<std::int64_t> roleIDs,
                    std::vector<std::int16_t> statuses) {
    auto row = Client::DbRow::Create<DbMemberConnections>(S::Active);
    row->SetToMemberRoleID(to.role->MemberRoleID());
    row->RoleIDList()->SetItems(roleIDs);
    // The two lists are stored as given, with no check that their lengths agree, which lets a test
    // create rows whose lists are out of step.
    row->StatusList()->SetItems(statuses);
    row->SphereConnectionList()->SetItems({});
    Client::ServiceTesting::Wait(from.role->MemberConnectionsList()->Add(row));
    // The writer's remaining work is drained before the id is handed out, so the app does not read
    // the row too early. This is an EXPECT because a gtest ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    return row->RowID();
  }
  // Ann signed in on the connection-management screen, the display initialised over her row and
  // (when there is one) Bob's row back.
  std::shared_ptr<ConnectionRolesDisplayScript> Show(std::int64_t annSide, std::int64_t bobSide) {
    SignIn(ann.role);
    // Home is opened first so that it lies behind the management screen and Back has somewhere to
    // return to.
    Open(ScreenName::LCHome);
    Open(ScreenName::LCManageConnection);
    const auto canvas = Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
    auto display = UI::BuildRolesDisplay<ConnectionRolesDisplayScript>("Roles", canvas, {0, 0}, {1, 0.8f});
    const auto client = database->Client();
    auto mine = Run(client->GetRow<DbMemberConnections>(annSide, false));
    // An id of 0 stands for no row back, and the display is then initialised with null as its
    // second row.
    auto theirs = bobSide ? Run(client->GetRow<DbMemberConnections>(bobSide, false)) : nullptr;
    Run(display->Initialize(mine, theirs));
    return display;
  }
  void Edit(const std::shared_ptr<ConnectionRolesDisplayScript>& display) {
    display->editButton->Click();
    // A row's field gets its definition some frames after editing starts, so typing has to wait
    // for it. Rows added later are not covered; a test that clicks the add button waits for the
    // new row itself.
    for (const auto& row : display->Roles()) driver.RunUntil([&] { return row->Field()->DbField() != nullptr; }, kManyFrames);
  }
  void Type(const std::shared_ptr<UI::RolesDisplayScript::RoleRowScript>& row, const std::string& text) {
    // Character by character, as typing changes the text (the rows share their template's path).
    row->Field()->SetText("");
    // Each step appends to the text read back from the field, so a change the field makes to its
    // text along the way is kept.
    for (const char c : text) row->Field()->SetText(row->Field()->Text() + c);
  }
  // The row as another client reads it from the service, once the app's updates are done.
  std::shared_ptr<DbMemberConnections> Stored(std::int64_t key) {
    // Without this wait the reader could fetch the row before the app's update arrives. The reader
    // is new on each call, so it holds nothing from an earlier read.
    Run(database->Client()->WaitUntilFinished());
    Client::KelvoraClient reader(BaseUrl());
    return Client::ServiceTesting::Wait(reader.GetRow<DbMemberConnections>(key, false));
  }
  static std::vector<std::string> Texts(const ConnectionRolesDisplayScript& display) {
    std::vector<std::string> texts;
    for (const auto& row : display.Roles()) texts.push_back(row->Field()->Text());
    return texts;
  }

  std::vector<std::int64_t> roles;  // Developer, Designer, Mentor, Tester
  Member ann, bob;
};

TEST_F(ConnectionRoles, ReplacingTheFirstOfThreeAndRemovingTheThirdReachesBothRows) {
  const auto annSide = Side(ann, bob, {roles[0], roles[1], roles[2]}, {kActive, kPending, kActive});
  const auto bobSide = Side(bob, ann, {roles[0], roles[1], roles[2]}, {kActive, kPending, kActive});
  const auto display = Show(annSide, bobSide);
  EXPECT_THAT(Texts(*display), ElementsAre("Developer", "Designer", "Mentor"));
  EXPECT_FALSE(display->HasChanged());

  Edit(display);
  // Developer, Designer, Mentor becomes Tester, Designer once row 0 is retyped and row 2 deleted.
  // Designer must keep its Pending status at index 1, and the third status must go along with
  // Mentor.
  Type(display->Roles()[0], "tester");
  display->Roles()[2]->DeleteButton()->Click();
  ASSERT_TRUE(display->saveButton->IsInteractable());
  int saved = 0;
  auto token = display->OnSave().Subscribe([&] { ++saved; });
  display->saveButton->Click();
  // No frame is run between the click and this check, so the save event has to fire within the
  // click itself, and once only. The service may receive the rows later; Stored waits for that.
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(display->Interactable());

  for (const auto key : {annSide, bobSide}) {
    SCOPED_TRACE(key);
    const auto stored = Stored(key);
    EXPECT_THAT(stored->RoleIDList()->Snapshot(), ElementsAre(roles[3], roles[1]));
    EXPECT_THAT(stored->StatusList()->Snapshot(), ElementsAre(kActive, kPending));
  }
}

TEST_F(ConnectionRoles, SavingAnEmptySetEmptiesBothListsOfBothRows) {
  const auto annSide = Side(ann, bob, {roles[0], roles[1]}, {kActive, kActive});
  const auto bobSide = Side(bob, ann, {roles[0], roles[1]}, {kActive, kActive});
  const auto display = Show(annSide, bobSide);
  Edit(display);
  // Deleting from the end keeps index 0 valid for the second deletion.
  display->Roles()[1]->DeleteButton()->Click();
  display->Roles()[0]->DeleteButton()->Click();
  display->saveButton->Click();
  for (const auto key : {annSide, bobSide}) {
    const auto stored = Stored(key);
    EXPECT_THAT(stored->RoleIDList()->Snapshot(), IsEmpty()) << key;
    EXPECT_THAT(stored->StatusList()->Snapshot(), IsEmpty()) << key;
  }
}

// The table does not keep a row's two lists in step: a missing status counts as Inactive, extra
// statuses are dropped; without a mirror row the viewer's row is saved and a warning logged.
TEST_F(ConnectionRoles, ListsOutOfStepAndAMissingMirrorAreSavedSafely) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> statuses;
    bool mirror;
    std::vector<std::int16_t> expected;  // after adding Tester to [Developer, Designer]
  };
  // In the first case [Pending] is filled up to [Pending, Inactive] for the two roles, and Tester
  // then adds Active. In the second, four statuses are cut to [Active, Pending] before Tester's
  // Active is appended; without the cut, Tester would be paired with a leftover status.
  for (const auto& c : {Case{"a status short", {kPending}, true, {kPending, kInactive, kActive}},
                        Case{"statuses over", {kActive, kPending, kActive, kActive}, true, {kActive, kPending, kActive}},
                        Case{"no mirror", {kActive, kActive}, false, {kActive, kActive, kActive}}}) {
    SCOPED_TRACE(c.name);
    const auto annSide = Side(ann, bob, {roles[0], roles[1]}, c.statuses);
    const auto bobSide = c.mirror ? Side(bob, ann, {roles[0], roles[1]}, c.statuses) : 0;
    const auto display = Show(annSide, bobSide);
    Edit(display);
    display->addButton->Click();
    const auto added = display->Roles().back();
    driver.RunUntil([&] { return added->Field()->DbField() != nullptr; }, kManyFrames);
    Type(added, "Tester");
    // Cleared just before the save, so that the warning looked for below can only come from what
    // follows.
    log.Clear();
    display->saveButton->Click();
    EXPECT_FALSE(display->Interactable()) << "saved";
    const auto stored = Stored(annSide);
    EXPECT_THAT(stored->RoleIDList()->Snapshot(), ElementsAre(roles[0], roles[1], roles[3]));
    EXPECT_EQ(stored->StatusList()->Snapshot(), c.expected);
    if (c.mirror) {
      EXPECT_EQ(Stored(bobSide)->StatusList()->Snapshot(), c.expected);
    } else {
      // Log messages are queued, so they have to be delivered before the recorded warnings are
      // read.
      Platform::Log::DeliverQueued();
      EXPECT_THAT(log.Warnings(), Contains(HasSubstr("no connection row back")));
    }
    // The cases share one fixture and Show signs Ann in again, so each case ends signed out.
    members->SignOut();
  }
}

TEST_F(ConnectionRoles, BackClosesThePickerFirstThenUndoesTheEditThenLeaves) {
  const auto annSide = Side(ann, bob, {roles[0]}, {kActive});
  const auto bobSide = Side(bob, ann, {roles[0]}, {kActive});
  const auto display = Show(annSide, bobSide);
  Edit(display);
  // An unsaved change gives the second Back something to undo, and shows that the first Back
  // leaves it alone.
  Type(display->Roles()[0], "Mentor");
  display->Roles()[0]->PickButton()->Click();
  std::shared_ptr<UI::Popups::PickRolePopupScript> picker;
  driver.RunUntil([&] { return (picker = Platform::SceneManager::FindComponent<UI::Popups::PickRolePopupScript>()) != nullptr; },
                  kManyFrames);

  Run(app()->GoBack());
  driver.Step(2);
  // The test still holds the script, so closing shows as a lost owner and not as a null pointer.
  EXPECT_FALSE(picker->Owner()) << "the picker closed";
  EXPECT_TRUE(display->Interactable()) << "the display stays in edit mode";
  EXPECT_EQ(Shown(), ScreenName::LCManageConnection);
  EXPECT_THAT(Texts(*display), ElementsAre("Mentor"));

  driver.RunUntil([] { return app()->CanGoBack(); }, kManyFrames);
  Run(app()->GoBack());
  driver.RunUntil([&] { return !display->Interactable(); }, kManyFrames);
  EXPECT_EQ(Shown(), ScreenName::LCManageConnection);
  EXPECT_THAT(Texts(*display), ElementsAre("Developer")) << "the stored roles again";

  // Back is offered again once the cancelled move has ended.
  driver.RunUntil([] { return app()->CanGoBack(); }, kManyFrames);
  Run(app()->GoBack());
  Settle();
  EXPECT_EQ(Shown(), ScreenName::LCHome);
}

TEST_F(ConnectionRoles, ARoleAddedFromThePickerIsInTheCatalogueAndSelected) {
  const auto annSide = Side(ann, bob, {}, {});
  const auto bobSide = Side(bob, ann, {}, {});
  const auto display = Show(annSide, bobSide);
  Edit(display);
  display->addButton->Click();
  const auto row = display->Roles().back();
  driver.RunUntil([&] { return row->Field()->DbField() != nullptr; }, kManyFrames);
  Type(row, "team lead");
  row->PickButton()->Click();
  std::shared_ptr<UI::Popups::PickRolePopupScript> picker;
  driver.RunUntil(
      [&] {
        // The popup can be found before it is filled in, so the title and the button are awaited
        // as well.
        picker = Platform::SceneManager::FindComponent<UI::Popups::PickRolePopupScript>();
        return picker && !picker->Title().empty() && picker->newRoleButton->IsInteractable();
      },
      kManyFrames);
  EXPECT_EQ(picker->Entries().size(), 4U) << "the Group roles only";
  picker->newRoleButton->Click();
  const auto form = picker->newRoleFields;
  // The text typed in the row is carried into the form with its words capitalised: "team lead"
  // arrives as "Team Lead".
  EXPECT_EQ(form->nameField->Text(), "Team Lead");
  driver.RunUntil([&] { return form->shortDescField->DbField() != nullptr; }, kManyFrames);
  form->shortDescField->SetText("Leads the team");
  driver.Step();
  form->addButton->Click();
  driver.RunUntil([&] { return !picker->Owner(); }, kManyFrames);

  // An ASSERT, because the selected role is dereferenced below.
  ASSERT_NE(row->SelectedRole(), nullptr);
  EXPECT_EQ(row->Field()->Text(), "Team Lead");
  EXPECT_TRUE(row->Field()->IsValid());
  const auto added = row->SelectedRole()->RowID();
  Client::KelvoraClient reader(BaseUrl());
  const auto stored = Client::ServiceTesting::Wait(reader.GetRow<DbRoleMaster>(added, true));
  EXPECT_EQ(stored->Name(), "Team Lead");
  EXPECT_THAT(stored->CategoryList()->Snapshot(), ElementsAre(31));

  display->saveButton->Click();
  // Checked on Bob's row, which shows that the new role's id also reaches the mirror side and not
  // just the viewer's own row.
  EXPECT_THAT(Stored(bobSide)->RoleIDList()->Snapshot(), ElementsAre(added));
}

}  // namespace
}  // namespace Kelvora::App::Testing

// Project creation on the test service: the catalogue's defaults field pointing at template
// permission sets written by another client, two primary spheres with a child each, the form
// filled by typing or handed back as the back stack does; what the creation wrote is read back by
// a second client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWCreateProjectScreenScript.h"
#include "Kelvora.App.Screens/LW/LWProjectScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/UI/LW/ProjectDataScript.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using Client::Tables::DbSphereMaster;
using Category = Client::Tables::DbSphereCategories::Keys;
using Reason = Client::Tables::DbRelationReputationCategories::Keys;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;

// These tests fill in the project creation form, press its button and follow what that writes. The
// defaults field and its template permission sets have to exist before the app loads its
// catalogue, so they are made in a step handed to the ScreenTest base; spheres and the signed-in
// member follow in the fixture's constructor. Tests either type into the form or pass it an
// uninserted project, then compare the screen, the back stack and the rows a separate client
// reads. A derived fixture points the defaults at a set that doesn't exist, to see creation fail.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kCreate = ScreenName::LWCreateProject;
constexpr auto kBusiness = static_cast<std::int32_t>(Reason::Business);
// Must equal the ownerRoleID written into the defaults JSON in the constructor; the stored
// project's role list is compared with it.
constexpr std::int64_t kOwnerRole = 41;

// The template sets the defaults name, made before the catalogue is loaded (so set up first).
struct TemplateSets {
  // This is a base class and not a set of fixture members because C++ makes bases in the order
  // they are declared. Being listed before ScreenTest, it already exists when ScreenTest's
  // constructor runs the step that fills in the ids.
  bool missingProjectSet = false;
  std::int64_t projectSet = 0, taskSet = 0;
};

class ProjectCreationScreen : protected TemplateSets, public ScreenTest {
 protected:
  explicit ProjectCreationScreen(bool missingProjectSet = false)
      : TemplateSets{missingProjectSet},
        // The sets (a base made already) are reached through their own pointer: this fixture
        // is not yet made when the step runs.
        ScreenTest([sets = static_cast<TemplateSets*>(this)](Client::KelvoraClient& writer) {
          // No set is inserted for 987654, so with missingProjectSet the defaults name a row that
          // can't be found. Otherwise the project template allows View alone and the task template
          // View and Edit, so a copy shows which template it was taken from.
          sets->projectSet = sets->missingProjectSet ? 987654 : InsertSet(writer, Client::PermissionsFlags::View);
          sets->taskSet = InsertSet(writer, Client::PermissionsFlags::View | Client::PermissionsFlags::Edit);
          SetDefaults(R"({"ownerRoleID": 41, "projectPermissionsID": )" + std::to_string(sets->projectSet) +
                      R"(, "taskPermissionsID": )" + std::to_string(sets->taskSet) +
                      R"(, "activityPermissionsID": null, "docsPermissionsID": null})");
        }) {
    // Each child is inserted after its parent, whose row it needs.
    arts = InsertSphere("Arts", Category::Primary);
    painting = InsertSphere("Painting", Category::Standard, arts);
    const auto business = InsertSphere("Business", Category::Primary);
    InsertSphere("Finance", Category::Standard, business);
    // The parents' child lists are written after the children: on the service before the caches load.
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
    Run(std::dynamic_pointer_cast<AppManager::ProjectManager>(AppManager::Projects())->UpdateCaches());
    // The sign-in comes last, once the caches hold the spheres and projects, so each test starts
    // with ana signed in.
    ana = NewMember("ana@example.org");
    SignIn(ana.role);
  }

  // Static because it is called while the fixture is still being constructed. The insert is waited
  // for, so the id it returns can go straight into the defaults.
  static std::int64_t InsertSet(Client::KelvoraClient& writer, Client::PermissionsFlags everyone) {
    auto set = Client::DbRow::Create<Client::Tables::DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(everyone);
    Client::ServiceTesting::Wait(writer.Insert(set));
    return set->RowID();
  }
  // The JSON is placed inside a single-quoted SQL literal, so it must not contain a single quote
  // itself.
  static void SetDefaults(const std::string& json) {
    Sql("UPDATE \"fm2\" SET \"jsonvalue\" = '" + json + "' WHERE \"name\" = 'project Defaults'");
  }
  // A new project of ana with these values, not inserted: what the back stack hands the screen.
  std::shared_ptr<DbProjectMaster> Unsaved(const std::string& name, const std::string& mission, std::int32_t reason,
                                           bool withSpheres) {
    // The row is made for the app's client and never inserted, so PKeySet stays false until the
    // form creates the project. Owner and email come from the signed-in role; without spheres the
    // list is left untouched.
    auto row = DbProjectMaster::Create(*database->Client(), S::Active);
    row->SetMemberRoleID(ana.role->MemberRoleID());
    row->SetEmail(ana.role->Email());
    row->SetName(name);
    row->SetMission(mission);
    row->SetReason(reason);
    if (withSpheres) row->SphereList()->SetItems({arts->RowID(), painting->RowID()});
    return row;
  }
  std::shared_ptr<Client::KelvoraClient> Reader() {
    // The app's pending writes are waited for before the new client is made, so it can read what a
    // creation just stored. The fixture keeps each reader until the test ends.
    Run(database->Client()->WaitUntilFinished());
    readers_.push_back(std::make_shared<Client::KelvoraClient>(BaseUrl()));
    return readers_.back();
  }
  std::shared_ptr<UI::LW::ProjectDataScript> Form() {
    return Platform::SceneManager::FindComponent<LWCreateProjectScreenScript>()->projectData;
  }
  // Opens the form and waits until its fields have their rows and the form was judged again.
  void OpenForm(std::vector<Data::Arg> args = {}) {
    Open(kCreate, std::move(args));
    const auto form = Form();
    // The fields get their rows some frames after the screen opens. Typing or judging the form
    // before that would test a form that is only half set up.
    driver.RunUntil(
        [&] {
          return Screens::FieldRowsArrived(
              {form->nameField, form->missionField, form->shortDescField, form->valuesField});
        },
        kManyFrames);
    driver.Step(2);
    Idle();
  }
  bool Offered() {
    const bool create = Visible(kCreate, "createButton");
    // Checks on every call that the button and the message are never both visible or both hidden,
    // so callers need only the returned value.
    EXPECT_NE(create, Visible(kCreate, "notFinishedMessage")) << "exactly one of the two shows";
    return create;
  }
  // Opens the form with an unsaved project and creates it.
  std::shared_ptr<DbProjectMaster> CreateThroughForm(const std::string& name) {
    OpenForm({Data::Arg(Unsaved(name, "Build boats", kBusiness, true))});
    EXPECT_TRUE(Offered());
    // The project is taken from the form before the click, because a successful creation leaves
    // this screen and the form may then no longer be found.
    const auto project = Platform::SceneManager::FindComponent<LWCreateProjectScreenScript>()->Project();
    driver.Click(Path(kCreate, "createButton"));
    Idle();
    return project;
  }
  using LWCreateProjectScreenScript = Screens::LW::LWCreateProjectScreenScript;
  Member ana;
  std::shared_ptr<DbSphereMaster> arts, painting;

 private:
  std::vector<std::shared_ptr<Client::KelvoraClient>> readers_;
};

// Fills everything but the spheres by hand. Option 1 of the reason dropdown is Business, as the
// last check confirms.
TEST_F(ProjectCreationScreen, EmptyFormOffersNoCreateButtonAndTypingKeepsItIncomplete) {
  OpenForm();
  EXPECT_FALSE(Offered());
  EXPECT_FALSE(Form()->GetIsComplete());
  Type(kCreate, "ProjectData/ProjectName", "Harbour");
  Type(kCreate, "ProjectData/Mission", "Build boats");
  driver.SelectOption(Path(kCreate, "ProjectData/Reason"), 1);
  Idle();
  EXPECT_FALSE(Offered()) << "no spheres yet";
  EXPECT_EQ(Form()->Project()->Name(), "Harbour");
  EXPECT_EQ(Form()->Project()->Reason(), kBusiness);
}

// The first case is complete and each of the others lacks exactly one value, so a wrong result
// points to the requirement that was not honoured.
TEST_F(ProjectCreationScreen, CreateButtonFollowsTheFormsCompleteness) {
  struct Case {
    const char* name;
    std::string projectName, mission;
    std::int32_t reason;
    bool withSpheres, complete;
  };
  const Case cases[] = {
      {"all there", "Harbour", "Build boats", kBusiness, true, true},
      {"no name", "", "Build boats", kBusiness, true, false},
      {"no mission", "Harbour", "", kBusiness, true, false},
      {"no reason", "Harbour", "Build boats", static_cast<std::int32_t>(Reason::None), true, false},
      {"no spheres", "Harbour", "Build boats", kBusiness, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenForm({Data::Arg(Unsaved(c.projectName, c.mission, c.reason, c.withSpheres))});
    EXPECT_EQ(Offered(), c.complete);
    if (!c.complete) {
      // Tapping the hidden button's place, or a stale tap, inserts nothing.
      Platform::SceneManager::FindComponent<LWCreateProjectScreenScript>()->createButton->Owner()->SetActive(true);
      // The button was switched on by hand just above, so this click reaches it although the form
      // is incomplete. The project must stay without a key, and the button must be hidden again
      // afterwards.
      driver.Click(Path(kCreate, "createButton"));
      Idle();
      EXPECT_EQ(Shown(), kCreate);
      EXPECT_FALSE((Form()->Project()->PKeySet()));
      EXPECT_FALSE(Offered());
    }
  }
}

TEST_F(ProjectCreationScreen, LeavingForwardAndComingBackKeepsTheUnsavedValues) {
  // A home screen is opened first, so the form has a screen beneath it, as in ordinary use.
  Open(ScreenName::LWHome);
  OpenForm();
  Type(kCreate, "ProjectData/ProjectName", "Harbour");
  Type(kCreate, "ProjectData/Mission", "Build boats");
  const auto project = Form()->Project();
  Open(ScreenName::LWFindProjects);
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kCreate);
  // The same project object must come back, not one with equal values. The text fields are then
  // filled from it, which the next two checks show.
  EXPECT_EQ(Form()->Project(), project);
  EXPECT_EQ(Form()->nameField->Text(), "Harbour");
  EXPECT_EQ(Form()->missionField->Text(), "Build boats");
  EXPECT_FALSE((project->PKeySet()));
}

TEST_F(ProjectCreationScreen, CreatingWithNothingTimedStartsTheFirstTaskAndOpensTheProject) {
  // The home screen is set and opened before the form, so the later checks can tell that Back
  // skips the form and lands on LWHome.
  app()->SetLastHomeScreen(ScreenName::LWHome);
  Open(ScreenName::LWHome);
  const auto project = CreateThroughForm("Harbour");
  ASSERT_TRUE((project->PKeySet()));
  ASSERT_EQ(Shown(), ScreenName::LWProject);
  const auto shown = Platform::SceneManager::FindComponent<Screens::LW::LWProjectScreenScript>();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Project(), project);
  EXPECT_EQ(BackTo(), ScreenName::LWHome) << "Back leaves the creation form behind";
  EXPECT_FALSE(AppManager::Popups()->IsLoading());

  // From here on the rows are read by a second client, so the checks rest on what the service
  // stored and not on the objects the app still holds.
  const auto reader = Reader();
  const auto stored = Client::ServiceTesting::Wait(reader->GetRow<DbProjectMaster>(project->RowID(), false));
  EXPECT_EQ(stored->MemberRoleID(), ana.role->MemberRoleID());
  EXPECT_EQ(stored->Email(), ana.role->Email());
  EXPECT_EQ(stored->Reason(), kBusiness);
  EXPECT_THAT(stored->SphereList()->Snapshot(), ElementsAre(arts->RowID(), painting->RowID()));
  EXPECT_THAT(stored->RoleIDList()->Snapshot(), ElementsAre(kOwnerRole));
  EXPECT_NE(stored->PermissionsID(), projectSet) << "the project has its own copy of the template";
  const auto set =
      Client::ServiceTesting::Wait(reader->GetRow<Client::Tables::DbPermissionsMaster>(stored->PermissionsID()));
  // View alone is what the project template allows; the task template would have brought Edit as
  // well. With the differing id above, this shows a copy of the right set.
  EXPECT_EQ(set->EveryoneFlags(), Client::PermissionsFlags::View);

  // Returns the member task being timed. The checks below follow it to its current activity and on
  // to that activity's parent, the project task, and then compare TaskID to close the circle.
  const auto running = Run(AppManager::Projects()->UpdateCurrentActivity());
  ASSERT_NE(running, nullptr);
  const auto memberTask = Client::ServiceTesting::Wait(reader->GetRow<DbMemberTasks>(running->RowID(), false));
  ASSERT_TRUE(memberTask->CurrentActivityID().has_value());
  // The list holds the running activity and nothing else, so creation started exactly one.
  EXPECT_THAT(memberTask->ActivityIDList()->Snapshot(), ElementsAre(*memberTask->CurrentActivityID()));
  const auto activity =
      Client::ServiceTesting::Wait(reader->GetRow<DbProjectActivity>(*memberTask->CurrentActivityID(), false));
  EXPECT_EQ(activity->Status(), S::InProgress);
  EXPECT_EQ(activity->MemberRoleID(), ana.role->MemberRoleID());
  const auto task = Client::ServiceTesting::Wait(reader->GetRow<DbProjectTasks>(activity->ParentID(), false));
  EXPECT_EQ(task->Name(), "Create Tasks");
  EXPECT_EQ(task->Status(), S::InProgress);
  EXPECT_EQ(memberTask->TaskID(), task->RowID());

  Run(app()->GoBack());
  Idle();
  EXPECT_EQ(Shown(), ScreenName::LWHome);
  EXPECT_TRUE(Visible(ScreenName::LWHome, "currentActivityButton"));
}

TEST_F(ProjectCreationScreen, CreatingWhileAnotherTaskIsTimedStartsNoActivity) {
  CreateThroughForm("Harbour");
  const auto first = Run(AppManager::Projects()->UpdateCurrentActivity());
  ASSERT_NE(first, nullptr);
  // The value is copied before the second creation, because the app may update the row behind
  // first in place and a later comparison would then prove nothing.
  const auto running = first->CurrentActivityID();

  const auto second = CreateThroughForm("Lighthouse");
  ASSERT_TRUE((second->PKeySet()));
  EXPECT_EQ(Shown(), ScreenName::LWProject);
  const auto now = Run(AppManager::Projects()->UpdateCurrentActivity());
  ASSERT_NE(now, nullptr);
  // Both the member task and its activity must be unchanged: the second project is created and
  // shown, but the clock keeps running on the first one's task.
  EXPECT_EQ(now->RowID(), first->RowID());
  EXPECT_EQ(now->CurrentActivityID(), running);
}

// Passes true up to the base fixture, so the defaults name set 987654 from the moment the
// catalogue is loaded.
class ProjectCreationWithoutTemplate : public ProjectCreationScreen {
 protected:
  ProjectCreationWithoutTemplate() : ProjectCreationScreen(true) {}
};

// The template is needed before the project row is written, so a missing set must leave no project
// behind: the key stays unset and the form stays on screen, ready for another try.
TEST_F(ProjectCreationWithoutTemplate, DefaultsNamingAMissingSetFailBeforeTheProjectIsInserted) {
  const auto project = CreateThroughForm("Harbour");
  EXPECT_FALSE((project->PKeySet()));
  EXPECT_EQ(Shown(), kCreate);
  EXPECT_FALSE(AppManager::Popups()->IsLoading()) << "the popup kept for the next screen is closed";
}

}  // namespace
}  // namespace Kelvora::App::Testing

// The project manager against the test service: project lookups by id with their requests
// counted, the role catalogue's name maps (search, exact names, case, duplicates, roles added
// later), a second start-up call, and the deliverable and task screens opened through the
// headless engine with stand-in scenes that record their arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.Client/CurlTransport.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Kelvora.App/ManagerSteps.h"
#include "tests/Kelvora.App/StartTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using Client::Tables::DbRoleMaster;
using Category = AppManager::ProjectManager::Category;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// The project is not saved yet. Its RowID is read only after the caller has inserted it, and child
// rows are added only then.
std::shared_ptr<DbProjectMaster> NewProject(Client::KelvoraClient& client, const std::string& name) {
  auto project = DbProjectMaster::Create(client, DbStatusMasterKeys::Active);
  project->SetMemberRoleID(420100);
  project->SetName(name);
  project->SetPermissionsID(5);
  return project;
}

class Projects : public ManagerServiceTest {
 protected:
  // Begins with a reset, so a test can call it again to play a later start of the app. The
  // database manager has to exist before the project manager that takes it, and the caches are
  // loaded before anyone searches.
  std::shared_ptr<AppManager::ProjectManager> Start() {
    AppManager::Reset();
    const auto database = Install(NewStart());
    auto manager = Install(std::make_shared<AppManager::ProjectManager>(database));
    Wait(manager->UpdateCaches());
    return manager;
  }
  // Goes through the writer client, so a manager learns of the role only from its own start-up
  // load. The order of the calls matters: searches answer in that order, and the duplicate-name
  // warning names a role by its row ID.
  std::shared_ptr<DbRoleMaster> InsertRole(const std::string& name, std::vector<Category> categories) {
    auto role = Client::DbRow::Create<DbRoleMaster>(DbStatusMasterKeys::Active);
    role->SetName(name);
    for (const auto category : categories) role->CategoryList()->Add(static_cast<std::int32_t>(category));
    Wait(writer.Insert(role));
    return role;
  }
  static std::vector<std::string> Names(const std::vector<std::shared_ptr<DbRoleMaster>>& roles) {
    std::vector<std::string> names;
    // The placeholder keeps a missing name apart from an empty one, which is a valid role name in
    // the tests below.
    for (const auto& role : roles) names.push_back(role->Name().value_or("<none>"));
    return names;
  }
  static std::vector<std::string> Names(const std::vector<std::shared_ptr<DbProjectMaster>>& projects) {
    std::vector<std::string> names;
    for (const auto& project : projects) names.push_back(project->Name().value_or("<none>"));
    return names;
  }
};

TEST_F(Projects, LookupsAskOnceForWhatIsMissing) {
  std::vector<std::int64_t> ids;
  for (const char* name : {"Garden", "Library", "Choir"}) {
    auto project = NewProject(writer, name);
    Wait(writer.Insert(project));
    ids.push_back(project->RowID());
  }
  const auto manager = Start();
  EXPECT_EQ(transport->Searches().size(), 1U);  // the roles only: no project was cached before
  const std::int64_t unknown = 999;
  struct Lookup {
    std::vector<std::int64_t> ids;
    std::vector<std::string> names;
    // Holds at most one entry, so its size doubles as the expected number of searches.
    std::vector<std::string> asked;  // the one search's key list; empty: no request
  };
  // The rows depend on their order, because each lookup leaves its projects in the cache for the
  // next. Library is asked for once although listed twice, and is answered once; when cached, it
  // is answered for each mention. The fourth row gives the two cached mentions first, then the
  // fetched Garden and Choir, and asks for those two alone. The unknown id is asked for again in
  // the last row: a miss is not remembered.
  const std::vector<Lookup> lookups{
      {{}, {}, {}},
      {{ids[1], ids[1], unknown}, {"Library"}, {std::to_string(ids[1]) + "," + std::to_string(unknown)}},
      {{ids[1], ids[1]}, {"Library", "Library"}, {}},
      {{ids[0], ids[1], ids[2], ids[1]},
       {"Library", "Library", "Garden", "Choir"},
       {std::to_string(ids[0]) + "," + std::to_string(ids[2])}},
      {{unknown}, {}, {std::to_string(unknown)}},
  };
  for (const auto& lookup : lookups) {
    SCOPED_TRACE(::testing::PrintToString(lookup.ids));
    // Leaves only this lookup's searches to count.
    transport->Clear();
    EXPECT_THAT(Names(Wait(manager->GetProjects(lookup.ids))), ElementsAreArray(lookup.names));
    const auto searches = transport->Searches();
    // Must stop the test on a mismatch, since the key list is indexed below.
    ASSERT_EQ(searches.size(), lookup.asked.size());
    if (!searches.empty()) {
      // The guard is taken off first, so the key list can be compared as plain query text.
      EXPECT_THAT(Client::Utilities::RemoveSafeStringGuard(searches[0]),
                  HasSubstr("pm5.rowID = ANY ('{" + lookup.asked[0] + "}')"));
    }
  }

  // A later start refreshes the projects read before (saved as the app saves its caches later)
  // and asks for nothing else.
  manager->ProjectCache()->Save();
  SetPreviousStart();
  const auto later = Start();
  // The keys come in the order the projects were inserted, although Library was read first, and
  // the unknown id has left no key behind.
  EXPECT_EQ(later->ProjectCache()->Keys(), (std::vector<std::int64_t>{ids[0], ids[1], ids[2]}));
  ASSERT_EQ(transport->Searches().size(), 2U);
  EXPECT_THAT(Client::Utilities::RemoveSafeStringGuard(transport->Searches()[1]), HasSubstr("pm5.rowID = ANY"));
}

TEST_F(Projects, RoleNameMapsSearchExactlyByLowerCasedNames) {
  InsertRole("Design", {Category::Business});
  InsertRole("Designer", {Category::Business, Category::Personal});
  InsertRole("Web designer", {Category::Business});
  InsertRole("", {Category::Personal});
  InsertRole("DESIGNER", {Category::Business});  // the lower-cased name of an earlier role
  InsertRole("Coach", {Category::Community});
  const auto manager = Start();

  struct Search {
    Category category;
    std::string text;
    std::vector<std::string> names;
  };
  // An exact name wins over names that merely contain the text: "design" finds Design alone in
  // Business, but in Personal, where no role has that name, it falls back to Designer. "sign"
  // matches no name exactly and so finds all three. The empty text lists a whole category unless a
  // role there has an empty name. DESIGNER is missing throughout, because the earlier Designer
  // keeps the shared key.
  const std::vector<Search> searches{
      {Category::Business, "", {"Design", "Designer", "Web designer"}},
      {Category::Personal, "", {""}},  // an empty name is an exact match of the empty text
      {Category::Business, "design", {"Design"}},
      {Category::Business, "sign", {"Design", "Designer", "Web designer"}},
      {Category::Business, "Design", {}},  // ordinal: callers lower-case what was typed
      {Category::Personal, "design", {"Designer"}},
      {Category::Academic, "", {}},
  };
  for (const auto& s : searches) {
    SCOPED_TRACE(Platform::ToString(s.category) + " \"" + s.text + "\"");
    EXPECT_THAT(Names(manager->SearchRoles(s.category, s.text)), ElementsAreArray(s.names));
  }
  EXPECT_THAT(Names(manager->SearchRoles(Category::Business)), ElementsAre("Design", "Designer", "Web designer"));
  EXPECT_TRUE(manager->CheckRoleExists("designer", Category::Business));
  // The keys are lower-cased but the argument is not, so a capital letter is enough to miss.
  EXPECT_FALSE(manager->CheckRoleExists("Designer", Category::Business));
  // Coach exists, but only under Community: each category has its own names.
  EXPECT_FALSE(manager->CheckRoleExists("coach", Category::Business));
  driver.Step();  // the log delivers its messages in the frame
  // One warning in spite of the repeated Business searches, so the clash is reported when the map
  // is built and not on each search.
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("the name \"designer\" is already taken by role 2")));
  EXPECT_EQ(transport->Searches().size(), 1U);  // the start-up load of the roles only
}

TEST_F(Projects, AnAddedRoleJoinsTheBuiltMapsAtOnceAndTheOthersWhenBuilt) {
  InsertRole("Coach", {Category::Business});
  const auto manager = Start();
  // This search builds the Business map before Mentor exists. Without it, the check after AddRole
  // would only show a map built from the full catalogue. Personal stays unbuilt until its own
  // search.
  EXPECT_THAT(Names(manager->SearchRoles(Category::Business)), ElementsAre("Coach"));

  auto mentor = Client::DbRow::Create<DbRoleMaster>(DbStatusMasterKeys::Active);
  mentor->SetName("Mentor");
  mentor->CategoryList()->Add(static_cast<std::int32_t>(Category::Business));
  mentor->CategoryList()->Add(static_cast<std::int32_t>(Category::Personal));
  Wait(manager->AddRole(mentor));
  // AddRole has saved the role as well as listing it: the key is set only by the insert.
  EXPECT_TRUE(mentor->PKeySet());
  EXPECT_THAT(Names(manager->SearchRoles(Category::Business)), ElementsAre("Coach", "Mentor"));
  EXPECT_THAT(Names(manager->SearchRoles(Category::Personal, "mentor")), ElementsAre("Mentor"));

  // The role is in the catalogue for the next start too.
  const auto later = Start();
  EXPECT_TRUE(later->CheckRoleExists("mentor", Category::Personal));
}

TEST_F(Projects, ASecondStartUpCallReloadsTheFirstManager) {
  InsertRole("Coach", {Category::Business});
  const auto database = Install(NewStart());
  // Set before the first UpdateCaches, so that call meets the failure. It covers one request,
  // which lets the second call succeed.
  transport->FailNext(503);
  const auto manager = Install(std::make_shared<AppManager::ProjectManager>(database));
  EXPECT_THROW(Wait(manager->UpdateCaches()), Client::HttpRequestException);
  ASSERT_NE(manager, nullptr);
  // The same manager is used again after the failure; nothing is reinstalled, and the load starts
  // over.
  Wait(manager->UpdateCaches());
  EXPECT_EQ(AppManager::Projects(), manager);
  EXPECT_THAT(Names(manager->SearchRoles(Category::Business)), ElementsAre("Coach"));
  EXPECT_NE(manager->ProjectCache(), nullptr);
}

// A wrong type is reported with its index and answered with a default value, so the test goes on
// to its other checks. Callers assert the count first where the number of arguments matters.
template <typename T>
T Item(const Data::Args& args, int index) {
  T value{};
  EXPECT_TRUE(args[index].TryGet(value)) << index;
  return value;
}

// Records the arguments each load of its screen hands it.
class ArgsRecorder final : public Platform::Component, public IScreenLoadedHandler {
 public:
  explicit ArgsRecorder(std::shared_ptr<std::vector<Data::Args>> loads) : loads_(std::move(loads)) {}
  Platform::Task<> OnScreenLoaded(const Data::Args& data) override {
    loads_->push_back(data);
    co_return;
  }

 private:
  // Shared with the fixture, so the records can be read whatever becomes of the screen that made
  // them.
  std::shared_ptr<std::vector<Data::Args>> loads_;
};

class ProjectScreens : public StartTest {
 protected:
  // Each test has its own fixture object, so each begins with a reset service.
  ProjectScreens() { DevService::Testing::DevServiceEnvironment::Instance().Reset(); }

  void Recording(ScreenName screen) {
    Screen(screen, {.more = [this](const std::shared_ptr<Platform::GameObject>& canvas) {
             canvas->AddComponent<ArgsRecorder>(loads);
           }});
  }
  // Until the shown screen's handlers are done.
  void Settle() {
    // Both conditions are needed: the loading popup must be gone and the data sent to the screen
    // must have been taken.
    driver.RunUntil(
        [] { return !AppManager::Popups()->IsLoading() && AppManager::Screens()->PendingSendData().empty(); });
  }

  std::shared_ptr<std::vector<Data::Args>> loads = std::make_shared<std::vector<Data::Args>>();
};

TEST_F(ProjectScreens, DeliverableAndTaskScreensGetTheProjectAndPositions) {
  const std::string url = DevService::Testing::DevServiceEnvironment::Instance().BaseUrl();
  const auto database =
      Install(std::make_shared<AppManager::DatabaseManager>(std::make_shared<Client::CurlTransport>(url)));
  const auto manager = Install(std::make_shared<AppManager::ProjectManager>(database));
  // The caches are filled before the app starts, as this fixture installs its managers by hand.
  Wait(manager->UpdateCaches());
  Recording(ScreenName::LWDeliverable);
  Recording(ScreenName::LWTask);
  Start();

  auto& client = *AppManager::Database()->Client();
  auto project = NewProject(client, "Garden");
  Wait(client.Insert(project));
  std::vector<std::shared_ptr<DbProjectDeliverables>> deliverables;
  for (int i = 0; i < 3; ++i) {
    deliverables.push_back(DbProjectDeliverables::Create(client, DbStatusMasterKeys::Active));
    Wait(project->ProjectDeliverablesList()->Add(deliverables.back()));
  }
  std::vector<std::shared_ptr<DbProjectTasks>> tasks;
  for (int i = 0; i < 2; ++i) {
    tasks.push_back(DbProjectTasks::Create(client, DbStatusMasterKeys::Active));
    Wait(deliverables[2]->ProjectTasksList()->Add(tasks.back()));
  }
  deliverables[2]->SetDisplayPosition(1);  // the order list, not the numbers, gives the position

  Wait(manager->LoadScreen(deliverables[0]));
  // Waiting here keeps the records in order: entry 0 is the deliverable screen's, entry 1 the task
  // screen's.
  Settle();
  Wait(manager->LoadScreen(tasks[1]));
  Settle();
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::LWTask);
  ASSERT_EQ(loads->size(), 2U);
  const auto& deliverableArgs = (*loads)[0];
  const auto& taskArgs = (*loads)[1];
  ASSERT_EQ(deliverableArgs.Count(), 2);
  EXPECT_EQ(Item<std::shared_ptr<DbProjectMaster>>(deliverableArgs, 0), project);
  EXPECT_EQ(Item<std::int32_t>(deliverableArgs, 1), 0);
  ASSERT_EQ(taskArgs.Count(), 3);
  EXPECT_EQ(Item<std::shared_ptr<DbProjectMaster>>(taskArgs, 0), project);
  // The third deliverable was moved to position 1, giving the order first, third, second. Its
  // second task is therefore opened with 1 for the deliverable and 1 for the task.
  EXPECT_EQ(Item<std::int32_t>(taskArgs, 1), 1);
  EXPECT_EQ(Item<std::int32_t>(taskArgs, 2), 1);

  // The third deliverable, in the order as made: (project, 2).
  deliverables[2]->SetDisplayPosition(2);
  Wait(manager->LoadScreen(deliverables[2]));
  Settle();
  ASSERT_EQ(loads->size(), 3U);
  EXPECT_EQ(Item<std::int32_t>((*loads)[2], 1), 2);
}

}  // namespace
}  // namespace Kelvora::App::Testing

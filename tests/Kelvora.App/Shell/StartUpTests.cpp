/*
 * Starts the application through AppManager::Initialize under arranged saved files, remote
 * settings and scripted failures, and checks which managers come up, in what order, and what is
 * left on disk or on screen. The fake factory's steps go to a shared journal, which the tests read
 * back with Take. Loops over cases call AppManager::Reset themselves, because the fixture is built
 * once per test and not once per case. Work that needs frames is moved on through the driver, so a
 * test steps it before looking at a popup.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Platform/Async/MainThreadQueue.h"
#include "tests/Kelvora.App/StartTestSupport.h"
#include "tests/Kelvora.App/UI/TapSupport.h"

namespace Kelvora::App::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Values = Platform::FakeRemoteSettings::Values;

class StartUp : public StartTest {
 protected:
  // The name is joined to DataPath(), so a relative path with a folder, such as
  // "security/signin.data", works as well as a bare file name.
  [[nodiscard]] bool Exists(const std::string& name) const { return std::filesystem::exists(DataPath() / name); }
};

// The stored version is held against the running one, "1.0.0". Equal keeps everything; absent or
// different drops the top-level files but keeps the sub-folders; unreadable content drops both.
// Only the different version logs the message.
TEST_F(StartUp, TheLastOpenedVersionDecidesWhatSavedFilesSurvive) {
  struct Case {
    const char* name;
    const char* lastVersion;  // null: no file; "?": unreadable
    bool logsChange;
    bool keepsTopFiles;
    bool keepsSubFolders;
    // LCHome is saved before each start, so MyProfile here means that the saved value was lost and
    // the default took its place.
    ScreenName lastHome;
  };
  for (const auto& c : std::vector<Case>{{"missing", nullptr, false, false, true, ScreenName::MyProfile},
                                         {"same", "1.0.0", false, true, true, ScreenName::LCHome},
                                         {"other", "0.9.0", true, false, true, ScreenName::MyProfile},
                                         {"unreadable", "?", false, false, false, ScreenName::MyProfile}}) {
    SCOPED_TRACE(c.name);
    AppManager::Reset();
    log.Clear();
    // Files that survived the previous case would spoil the Exists checks, so the folder is
    // emptied. It is made again because std::ofstream creates no folders.
    std::filesystem::remove_all(DataPath());
    std::filesystem::create_directories(DataPath());
    FileUtils::Serialize(Settings::LastHomeScreenFile, ScreenName::LCHome);
    FileUtils::Serialize("members.data", std::string("cached rows"));
    FileUtils::Serialize("security/signin.data", std::string("remembered"));
    FileUtils::Serialize("photos/4201.data", std::string("photo"));
    if (c.lastVersion == nullptr) {
    } else if (std::string(c.lastVersion) == "?") {
      // Written past Serialize on purpose: a value serialized as usual could be read back, and the
      // case needs content that cannot be parsed.
      std::ofstream(DataPath() / "lopnv.data") << "not json";
    } else {
      FileUtils::Serialize(Settings::LastOpenedVersionFile, std::string(c.lastVersion));
    }

    Start();

    const auto infos = log.Of(Platform::LogKind::Info);
    // Counting, instead of searching, also catches a message logged twice. The "missing" and
    // "unreadable" cases lose files too, yet expect a count of 0.
    EXPECT_EQ(std::ranges::count(infos, std::string("Version changed, clearing saved files")), c.logsChange ? 1 : 0);
    EXPECT_EQ(Exists("members.data"), c.keepsTopFiles);
    EXPECT_EQ(Exists("security/signin.data"), c.keepsSubFolders);
    EXPECT_EQ(Exists("photos/4201.data"), c.keepsSubFolders);
    std::string written;
    // Whatever was stored before, the start leaves a readable "1.0.0" behind, so the next start of
    // the same version counts as unchanged.
    EXPECT_TRUE(FileUtils::Deserialize(Settings::LastOpenedVersionFile, written));
    EXPECT_EQ(written, "1.0.0");
    EXPECT_EQ(app()->LastHomeScreen(), c.lastHome);
  }
}

// An "end" directly after its "start" shows that no two managers start at the same time. The
// e-mail manager has a start entry only.
TEST_F(StartUp, BuildsTheApplicationObjectAndTheManagersOneAfterAnotherOnTheMainThread) {
  Start();
  EXPECT_THAT(Take(), ElementsAre("start:Email", "start:Db", "end:Db", "start:Member", "end:Member", "start:Photo",
                                  "end:Photo", "start:Sphere", "end:Sphere", "start:Project", "end:Project"));
  EXPECT_FALSE(factory->calledOffMainThread);
  // StartCompleted is reached once, after the last manager; the failing start further down expects
  // 0.
  EXPECT_EQ(factory->database->startsCompleted, 1);
  EXPECT_EQ(factory->photoCarrier, "Manager");
  EXPECT_TRUE(AppManager::HasPopups());
  EXPECT_EQ(AppManager::Emails(), factory->emails);
  EXPECT_TRUE(AppManager::HasProjects());
  EXPECT_FALSE(services.display->FullScreen());
  EXPECT_EQ(services.display->TargetFrameRate(), 30);
  EXPECT_EQ(services.display->VSyncCount(), 0);
  const auto manager = Platform::SceneManager::Find("Manager");
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->KeepAcrossLoads());
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::CloseApplication);
}

// Calls Initialize directly instead of Start(). The refusal arrives in the returned task, not as a
// throw from the call, and Result() rethrows it.
TEST_F(StartUp, WithoutAFactoryItRefusesToStart) {
  auto start = AppManager::Initialize();
  ASSERT_TRUE(start.IsFaulted());
  EXPECT_THROW(start.Result(), Platform::InvalidOperationException);
  EXPECT_FALSE(AppManager::HasScreens());
}

TEST_F(StartUp, UpdateRequiredOrMaintenanceStopsBeforeTheDataManagers) {
  struct Case {
    const char* name;
    bool required;
    bool maintenance;
  };
  for (const auto& c : std::vector<Case>{{"update", true, false}, {"maintenance", false, true}, {"both", true, true}}) {
    SCOPED_TRACE(c.name);
    AppManager::Reset();
    Platform::SceneManager::Register("UpdateAvailable",
                                     [](Platform::Scene&) { UI::BuildScreenHeader(nullptr, "Update"); });
    // LatestVersion is ahead of the running 1.0.0 in all cases, so MinVersion alone decides: 2.0
    // forces the update, 1.0 is already met.
    Remote({{"LatestVersion-Android", std::string("2.0")},
            {"MinVersion-Android", std::string(c.required ? "2.0" : "1.0")},
            {"MaintenanceActive", c.maintenance}});
    // The counter is compared with its value before the start, so quits from an earlier case do
    // not matter.
    const int quitsBefore = services.appEnvironment->QuitCount();
    journal->clear();
    Start();
    EXPECT_THAT(Take(), ElementsAre("start:Email"));
    EXPECT_FALSE(AppManager::HasDatabase());
    EXPECT_FALSE(AppManager::HasMembers());
    EXPECT_FALSE(AppManager::HasProjects());

    auto check = app()->CheckForUpdateOrMaintenance();
    // "both" takes this branch as well: a required update goes before maintenance, so its screen
    // opens and no message popup appears.
    if (c.required) {
      EXPECT_TRUE(Wait(std::move(check)));
      EXPECT_EQ(app()->CurrentScreen(), ScreenName::UpdateAvailable);
      EXPECT_EQ(Platform::SceneManager::Find("MessagePopup"), nullptr);
    } else {
      ASSERT_TRUE(check.IsCompleted());  // at once, without waiting for the message
      EXPECT_TRUE(check.Result());
      driver.Step();
      EXPECT_EQ(driver.ReadText("MessagePopup/Title"), "Maintenance");
      EXPECT_EQ(driver.ReadText("MessagePopup/Message"),
                "Server maintenance is currently ongoing. Please check back later.");
      EXPECT_EQ(services.appEnvironment->QuitCount(), quitsBefore);
      // Showing the message does not quit the application; closing it does, and exactly once.
      EXPECT_TRUE(TapOn(driver, "MessagePopup/Close"));
      driver.Step(3);
      EXPECT_EQ(services.appEnvironment->QuitCount(), quitsBefore + 1);
    }
  }
}

// A 404 is treated like an ordinary exception: start-up faults with it and no popup offers a
// retry. Compare the 503 in the outage test below.
TEST_F(StartUp, AFailingStepEndsStartUpAndTheLaterManagersAreNotCreated) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
  };
  for (const auto& c :
       std::vector<Case>{{"plain", std::make_exception_ptr(Platform::InvalidOperationException("member cache broken"))},
                         {"client error", std::make_exception_ptr(Client::HttpRequestException::ForStatus(404))}}) {
    SCOPED_TRACE(c.name);
    AppManager::Reset();
    journal->clear();
    factory = std::make_shared<FakeFactory>(journal);
    factory->failures["Member"].push_back(c.failure);
    AppManager::SetManagerFactory(factory);
    auto start = AppManager::Initialize();
    driver.RunUntil([&] { return start.IsCompleted(); });
    ASSERT_TRUE(start.IsFaulted());
    try {
      // IsFaulted was asserted above, so Result() throws and the message comparison in the handler
      // is reached.
      start.Result();
    } catch (const std::exception& e) {
      try {
        std::rethrow_exception(c.failure);
      } catch (const std::exception& expected) {
        EXPECT_STREQ(e.what(), expected.what());
      }
    }
    // The failing step still writes its "end" entry; what shows the stop is that no "start:Photo"
    // follows.
    EXPECT_THAT(Take(), ElementsAre("start:Email", "start:Db", "end:Db", "start:Member", "end:Member"));
    EXPECT_FALSE(AppManager::HasPhotos());
    EXPECT_EQ(factory->database->startsCompleted, 0);
    EXPECT_EQ(Platform::SceneManager::Find("MessagePopup"), nullptr);
  }
}

TEST_F(StartUp, AServiceOutageAsksTheUserAndRunsTheStepAgain) {
  for (const auto& failure : {std::make_exception_ptr(Client::HttpRequestException("No route to host")),
                              std::make_exception_ptr(Client::HttpRequestException::ForStatus(503))}) {
    AppManager::Reset();
    journal->clear();
    factory = std::make_shared<FakeFactory>(journal);
    // One queued failure serves one run of the step, so the run after the popup is closed
    // succeeds.
    factory->failures["Sphere"].push_back(failure);
    AppManager::SetManagerFactory(factory);
    auto start = AppManager::Initialize();
    driver.RunUntil([&] { return Platform::SceneManager::Find("MessagePopup") != nullptr; });
    // Written after the saved files were checked and before the retry. It still exists at the end,
    // which shows that the retry repeats the failed step and not the clearing of files.
    FileUtils::Serialize("members.data", std::string("cached rows"));
    driver.Step(3);
    EXPECT_FALSE(start.IsCompleted());
    EXPECT_EQ(driver.ReadText("MessagePopup/Title"), "Service Unavailable");
    EXPECT_EQ(driver.ReadText("MessagePopup/Message"),
              "The Kelvora service cannot be reached right now. Close this message to try again.");
    // One entry after several frames: the step waits for the user and does not retry by itself.
    EXPECT_THAT(Take("start:Sphere"), ElementsAre("start:Sphere"));

    EXPECT_TRUE(TapOn(driver, "MessagePopup/Close"));
    Wait(std::move(start));
    // Sphere runs again and Project follows; the managers that were already up are not started a
    // second time.
    EXPECT_THAT(Take("start:"), ElementsAre("start:Sphere", "start:Project"));
    EXPECT_EQ(AppManager::Spheres(), factory->spheres);
    EXPECT_TRUE(Exists("members.data"));
    EXPECT_FALSE(app()->ShownError());  // an outage is not fatal
  }
}

TEST_F(StartUp, LastHomeScreenWritesOnlyAChange) {
  Start();
  ASSERT_EQ(app()->LastHomeScreen(), ScreenName::MyProfile);
  ASSERT_FALSE(Exists("lhm.data"));
  app()->SetLastHomeScreen(ScreenName::MyProfile);
  EXPECT_FALSE(Exists("lhm.data"));
  app()->SetLastHomeScreen(ScreenName::LWHome);
  // Starts with a value other than the expected one, so a read that leaves it untouched would be
  // noticed.
  ScreenName stored = ScreenName::CloseApplication;
  EXPECT_TRUE(FileUtils::Deserialize(Settings::LastHomeScreenFile, stored));
  EXPECT_EQ(stored, ScreenName::LWHome);
}

TEST_F(StartUp, ScreenTitleComesFromTheHeadersFieldRow) {
  Start();
  Screen(ScreenName::Main, {.more = [](const auto&) {}});
  Wait(app()->LoadScreen(ScreenName::Main));
  EXPECT_THROW(app()->SetScreenTitle(true), Platform::InvalidOperationException);  // no field row
  // The flag picks the column: true takes value1, false value2. "{1} {0} {" is no well-formed
  // format text; with "Ana" only {0} is replaced, giving "{1} Ana {", and without a name the text
  // is shown as it stands.
  app()->ScreenHeader()->Field = FieldRow({{"value1", "Projects of {0}"}, {"value2", "{1} {0} {"}});
  app()->SetScreenTitle("Ana", true);
  EXPECT_EQ(app()->ScreenHeader()->titleText->GetText(), "Projects of Ana");
  app()->SetScreenTitle("Ana", false);
  EXPECT_EQ(app()->ScreenHeader()->titleText->GetText(), "{1} Ana {");
  app()->SetScreenTitle(false);
  EXPECT_EQ(app()->ScreenHeader()->titleText->GetText(), "{1} {0} {");
}

}  // namespace
}  // namespace Kelvora::App::Testing

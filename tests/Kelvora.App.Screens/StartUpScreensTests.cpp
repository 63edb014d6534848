// The start of the app on the intro scene, with fake managers behind the slots (the start-up's
// own decisions are what is tested): settings from the cache then the service, settings that
// never come, an update required, maintenance, a remembered member, an outage of the automatic
// sign-in, and the main screen with its video.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>

#include "Kelvora.App.Screens/IntroLoadingScreenScript.h"
#include "Kelvora.App.Screens/MainScreenScript.h"
#include "Kelvora.App.Screens/ScreenRegistry.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/VideoPlayer.h"
#include "tests/Kelvora.App/StartTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Platform::FakeRemoteSettings;

// Checks which scene the app's start leads to from the intro. The constructor puts the fake
// manager factory in place, registers the screens, sets the service's values and loads the intro
// scene, so a test begins with the intro waiting for settings. The test then adjusts the fakes,
// calls Deliver with false for the cache or true for the service, and runs frames. Results are
// read from the active scene, the shared journal and the counters of the fakes. Whatever a test
// changes in the fakes has to be set before its Deliver.
class StartUpScreens : public StartTest {
 protected:
  StartUpScreens() {
    AppManager::SetManagerFactory(factory);
    Screens::RegisterScreens();
    // The built screens' headers read their title rows.
    for (const auto screen : Screens::BuiltScreens())
      factory->database->fields[Platform::ToString(screen) + "/Header"] =
          Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>>::FromResult(FieldRow({{"rowID", 7}}));
    // These are the values for an ordinary start; the tests for an update or for maintenance
    // replace them before they deliver.
    services.remoteSettings->SetServiceValues(kCurrent);
    Platform::SceneManager::LoadSceneAsync(Screens::IntroScene);
    // The scene load is asynchronous, so frames have to run before a test body can count on the
    // intro.
    driver.Step(2);
  }
  [[nodiscard]] static std::string Scene() {
    const auto scene = Platform::SceneManager::ActiveScene();
    // Without an active scene the name is empty, so a comparison fails with a readable text
    // instead of dereferencing null.
    return scene ? scene->Name() : std::string();
  }
  // The journal entry of the database manager's start stands for the start of the managers as a
  // whole.
  [[nodiscard]] bool Started() const {
    return std::find(journal->begin(), journal->end(), "start:Db") != journal->end();
  }
  // Looks the popup up anew on each call and gives null when none is there, so tests assert on it
  // before they use it.
  static std::shared_ptr<UI::Popups::MessagePopupScript> Message() {
    return Platform::SceneManager::FindComponent<UI::Popups::MessagePopupScript>();
  }
  // Both limits, on frames and on time, keep a start that does not come to rest from hanging the
  // test.
  void Settle() { driver.RunUntilIdle(kManyFrames, std::chrono::seconds(30)); }

  inline static const FakeRemoteSettings::Values kCurrent{
      {"LatestVersion-Android", std::string("1.0.0")}, {"MinVersion-Android", std::string("1.0.0")}};
};

TEST_F(StartUpScreens, EveryScreenHasAScene) {
  int scenes = 0;
  for (const auto& entry : PlatformEnumNames(ScreenName{})) {
    if (entry.value == ScreenName::CloseApplication) continue;  // quits instead
    EXPECT_TRUE(Platform::SceneManager::IsRegistered(Platform::ToString(entry.value))) << entry.name;
    ++scenes;
  }
  // The count shows that the loop really visited the enum. A new ScreenName value needs this
  // number raised as well as a registered scene.
  EXPECT_EQ(scenes, 39);
  EXPECT_TRUE(Platform::SceneManager::IsRegistered(Screens::IntroScene));
}

TEST_F(StartUpScreens, SettingsFromTheCacheAskForOneRefreshAndTheStartRunsOnceFromTheService) {
  // Cached settings alone must not start the app: the intro stays and no manager starts until the
  // service has answered.
  services.remoteSettings->Deliver(false);
  Settle();
  EXPECT_EQ(services.remoteSettings->ForceUpdateCount(), 1);
  EXPECT_EQ(Scene(), "Intro");
  EXPECT_FALSE(Started());
  services.remoteSettings->Deliver(true);
  Settle();
  EXPECT_EQ(Scene(), "Main");
  services.remoteSettings->Deliver(true);  // a later delivery starts nothing again
  Settle();
  EXPECT_EQ(factory->members->autoSignIns, 1);
  // Still the one refresh asked for after the cached delivery; the two deliveries from the service
  // ask for no more.
  EXPECT_EQ(services.remoteSettings->ForceUpdateCount(), 1);
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "start:Db"), 1);
}

TEST_F(StartUpScreens, SettingsThatNeverComeFromTheServiceAreAskedForAtGrowingIntervals) {
  // With this answer no refresh brings the service's values, so the waiting goes on and its
  // intervals can be measured.
  services.remoteSettings->AnswerForceUpdate(false);  // every refresh answers from the cache
  services.remoteSettings->Deliver(false);
  driver.Step();
  EXPECT_EQ(services.remoteSettings->ForceUpdateCount(), 1);  // the first at once
  // Then 1, 2, 4, 8, 16 and 30 s apart: due at 1, 3, 7, 15, 31, 61 and 91 s (each up to a frame
  // late, as it is timed from the one before).
  struct Step {
    double until;
    int refreshes;
  };
  double now = 0;
  // Each pair of steps looks just before and just after a due time. At 60.8 s the refreshes at 0,
  // 1, 3, 7, 15 and 31 s make 6, and the one due at 61 s makes 7 by 61.6 s. The margin after the
  // due time widens from 0.2 to 0.9 s because the lateness of the frames adds up.
  for (const Step step : {Step{0.9, 1}, Step{1.2, 2}, Step{2.9, 2}, Step{3.3, 3}, Step{60.8, 6}, Step{61.6, 7},
                          Step{90.5, 7}, Step{91.9, 8}}) {
    // The table holds times since the first refresh, while the driver takes the time to add.
    driver.AdvanceRealTime(step.until - now);
    now = step.until;
    EXPECT_EQ(services.remoteSettings->ForceUpdateCount(), step.refreshes) << "at " << now << " s";
  }
  EXPECT_EQ(Scene(), "Intro");
  EXPECT_FALSE(Started());
}

TEST_F(StartUpScreens, AnUpdateRequiredOpensUpdateAvailableWithoutManagers) {
  services.remoteSettings->SetServiceValues(
      {{"LatestVersion-Android", std::string("2.0")}, {"MinVersion-Android", std::string("2.0")}});
  services.remoteSettings->Deliver(true);
  Settle();
  EXPECT_EQ(Scene(), "UpdateAvailable");
  // The version check comes before the managers, so an app that must be updated starts none of
  // them and tries no sign-in.
  EXPECT_FALSE(Started());
  EXPECT_EQ(factory->members->autoSignIns, 0);
}

TEST_F(StartUpScreens, MaintenanceShowsItsMessageAndQuitsWhenItIsClosed) {
  // The versions stay at 1.0.0, so it is the maintenance flag that stops this start and not the
  // version check.
  services.remoteSettings->SetServiceValues(
      {{"LatestVersion-Android", std::string("1.0.0")}, {"MinVersion-Android", std::string("1.0.0")},
       {"MaintenanceActive", true}});
  services.remoteSettings->Deliver(true);
  Settle();
  ASSERT_NE(Message(), nullptr);
  // The count is read before and after closing, which ties the quit to the closing and not to the
  // message appearing.
  EXPECT_EQ(services.appEnvironment->QuitCount(), 0);
  Message()->Close();
  Settle();
  EXPECT_EQ(services.appEnvironment->QuitCount(), 1);
  EXPECT_EQ(Scene(), "Intro");
  EXPECT_EQ(factory->members->autoSignIns, 0);
}

TEST_F(StartUpScreens, ARememberedMemberIsSignedInAndMainIsNotShown) {
  factory->members->autoSignIn = true;
  services.remoteSettings->Deliver(true);
  Settle();
  EXPECT_EQ(factory->members->autoSignIns, 1);
  // Says just that Main is passed over; which screen follows a sign-in is not pinned here.
  EXPECT_NE(Scene(), "Main");
}

TEST_F(StartUpScreens, AnOutageOfTheAutomaticSignInIsToldAndTriedAgain) {
  // One failure is queued, so the first attempt throws and the second, made after the message is
  // closed, goes through. Nobody is remembered, so that second attempt ends on Main.
  factory->members->autoSignInFailures.push_back(
      std::make_exception_ptr(Client::HttpRequestException("Couldn't connect to server")));
  services.remoteSettings->Deliver(true);
  Settle();
  ASSERT_NE(Message(), nullptr);
  EXPECT_EQ(Message()->Title(), "Service Unavailable");
  EXPECT_EQ(Scene(), "Intro");
  Message()->Close();
  Settle();
  EXPECT_EQ(factory->members->autoSignIns, 2);
  EXPECT_EQ(Scene(), "Main");
}

TEST_F(StartUpScreens, NobodyRememberedOpensMainWhoseVideoStartsHalfASecondAfterItsFirstFrame) {
  // The process id in the name keeps test processes that run at the same time from sharing the
  // file.
  const auto deployment = std::filesystem::temp_directory_path() / ("kelvora-intro-" + std::to_string(::getpid()));
  std::ofstream(deployment) << R"({"IntroVideoPath": "https://media.example.org/intro.mp4"})";
  ASSERT_TRUE(Settings::LoadDeployment(deployment));
  std::filesystem::remove(deployment);

  services.remoteSettings->Deliver(true);
  // Stops as soon as Main is active. Settle could run past the half second that is measured below.
  driver.RunUntil([] { return Scene() == "Main"; }, kManyFrames);
  const auto main = Platform::SceneManager::FindComponent<Screens::MainScreenScript>();
  ASSERT_NE(main, nullptr);
  const auto player = driver.GetComponent<Platform::VideoPlayer>("Main/Canvas/VideoArea/Video/UI/Player");
  driver.Step();  // the first frame: started, nothing played yet
  EXPECT_FALSE(main->exitButton->Owner()->ActiveSelf());
  // 0.4 s is short of the half second and the next 0.2 s makes 0.6 s, so the texture has to appear
  // between the two checks.
  driver.AdvanceGameTime(0.4);
  EXPECT_EQ(player->TargetTexture(), nullptr);
  driver.AdvanceGameTime(0.2);
  ASSERT_NE(player->TargetTexture(), nullptr);
  EXPECT_EQ(player->TargetTexture()->Width(), 640);
  EXPECT_EQ(player->TargetTexture()->Height(), 360);
}

TEST_F(StartUpScreens, WithoutAVideoAddressMainOpensWithoutTheVideo) {
  services.remoteSettings->Deliver(true);
  driver.RunUntil([] { return Scene() == "Main"; }, kManyFrames);
  // Twice the delay of the video, so a missing texture means that it was not started, not that it
  // is still to come.
  driver.AdvanceGameTime(1);
  const auto player = driver.GetComponent<Platform::VideoPlayer>("Main/Canvas/VideoArea/Video/UI/Player");
  EXPECT_EQ(player->TargetTexture(), nullptr);
  EXPECT_FALSE(driver.Logged(Platform::LogKind::Exception, ""));
  EXPECT_FALSE(driver.Logged(Platform::LogKind::Error, ""));
}

}  // namespace
}  // namespace Kelvora::App::Testing

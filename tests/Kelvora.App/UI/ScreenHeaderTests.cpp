// The screen header after each load: title from its field row, Back, the update button, the
// member area and the running activity, the feature help; a table of the header's cases and
// one test per click and per timing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/Popups/MenuPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbHelpMaster.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "tests/Kelvora.App/StartTestSupport.h"
#include "tests/Kelvora.App/UI/TapSupport.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::Tables::DbFeatureMaster;
using Client::Tables::DbFieldMaster;
using Client::Tables::DbHelpMaster;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectTasks;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The row as a lookup answers it.
template <typename T>
Platform::Task<std::shared_ptr<T>> Row(const nlohmann::json& columns) {
  // The task is already completed and carries the row built from the columns, so code that awaits
  // such an entry goes on without a server answer.
  return Platform::Task<std::shared_ptr<T>>::FromResult(ReadRow<T>(columns));
}

// Tests prepare Remote values, database rows and screens first, then call Start, then SignIn if a
// member is wanted, and then load a screen. The header is read only after that load.
class ScreenHeader : public StartTest {
 protected:
  ScreenHeader() {
    // With a zero offset the local time equals the UTC wall clock set next, so the duration test
    // gives the same text on a machine in any time zone.
    Platform::Time::SetLocalZone(Platform::TimeSpan(0));
    Platform::Time::SetWallClock(Platform::DateTime(2026, 12, 26, 12, 34, 25, Platform::DateTimeKind::Utc));
    // The request is ignored: whatever is asked, the answer is help row 7. A test that needs a
    // different row from the server must set its own responder.
    transport->SetResponder([](const Client::HttpRequest&) -> std::optional<Client::HttpResponse> {
      return Client::HttpResponse{200, R"j([{"rowID":7,"status":1,"shortDesc":"About the main screen"}])j"};
    });
    factory->database->client = client;
  }
  // The zone is set through a static call and would outlive this fixture, so it is withdrawn
  // before the next test runs.
  ~ScreenHeader() override { Platform::Time::SetLocalZone(std::nullopt); }

  // A screen whose header may carry a field component and whose load handler may be held.
  void HeaderScreen(ScreenName name, bool withField, bool backButton = true,
                    std::shared_ptr<Platform::TaskCompletionSource<void>> hold = nullptr) {
    // The lambda takes its own copy of hold, so the completion source stays alive for as long as
    // the screen's builder does, even if the test lets go of it.
    Screen(name, {.backButton = backButton, .more = [this, withField, hold](const auto& canvas) {
                    // Drawn as a screen is, so that taps reach it where its controls are.
                    canvas->template AddComponent<Platform::RectTransform>();
                    canvas->template AddComponent<Platform::Canvas>();
                    canvas->template AddComponent<Platform::GraphicRaycaster>();
                    // The component sits on the object named Header, which is why the database
                    // rows are keyed by screen and object, as in "Main/Header". Without it the
                    // title is expected to stay at the text "Title".
                    if (withField) canvas->FindChild("Header")->template AddComponent<UI::FieldScript>();
                    // Each run of the handler leaves a journal entry made of "load:", this name
                    // and the types of the data passed, for example "load:screen:" when the screen
                    // was loaded without data.
                    canvas->template AddComponent<LoadRecorder>(journal, "screen", hold);
                  }});
  }
  // Returns the load's own result, but only after the header's follow-up work has settled. It
  // can't be used while a test holds the screen's handler, because Settle waits for the loading
  // indicator to go.
  bool Go(ScreenName screen, std::vector<Data::Arg> data = {}) {
    const bool loaded = Wait(app()->LoadScreen(screen, false, std::move(data)));
    Settle();
    return loaded;
  }
  void Settle() {
    // Both conditions are needed: the indicator covers reads that go on after the load itself, and
    // the pending data shows whether the screen has taken what was sent to it.
    driver.RunUntil(
        [] { return !AppManager::Popups()->IsLoading() && AppManager::Screens()->PendingSendData().empty(); });
    driver.Step(2);
  }
  // Member 5's role 501 with its profile photo 3 of the album "Work" (row 9001).
  void SignIn() {
    // The role has to exist before the photo joins its list, and it becomes the current member
    // last, when its photo is complete. The expected request follows from these values: parent
    // 501, album "Work" and number 3 give "501/Work/3.jpg".
    auto role = DbMemberRoleMaster::Create(*client, 501, DbStatusMasterKeys::Active);
    auto photo = ReadRow<DbMemberPhotos>({{"rowID", 9001}, {"parentID", 501}, {"photoAlbum", "Work"}, {"status", 1}});
    Wait(role->MemberPhotosList()->Add(photo));
    photo->SetNum(3);
    role->SetMemberPhotoID(9001);
    factory->members->current = role;
  }
  // What the header asked of the managers so far forgotten.
  void ForgetCalls() {
    // The counters run on across screens. A test that visits one screen on the way to another
    // clears them in between, so that exact counts refer to the last header alone.
    factory->photos->requests.clear();
    factory->projects->taskReads = 0;
    factory->projects->activityReads = 0;
  }
  static std::shared_ptr<UI::ScreenHeaderScript> Header() { return app()->ScreenHeader(); }
  // Looks at the whole chain of parents, so a control that is switched on inside a hidden area
  // counts as not shown.
  bool Shown(std::string_view path) const { return driver.Get(path)->ActiveInHierarchy(); }

  // Must stay declared before client: members are initialised in declaration order, and the client
  // is built from this pointer.
  std::shared_ptr<Client::Testing::FakeTransport> transport = std::make_shared<Client::Testing::FakeTransport>();
  std::shared_ptr<Client::KelvoraClient> client = std::make_shared<Client::KelvoraClient>(transport);
};

// The defaults describe a signed-in member on the main screen with no update, reached from another
// screen. A case states only its differences, and its designated initializers must follow the
// order of these fields.
struct HeaderCase {
  const char* name;
  ScreenName screen = ScreenName::Main;
  bool backButton = true;
  bool viaAnotherScreen = true;  // false: the scene is the first one shown, the back stack empty
  // The pair selects the update state: 1.0 and 1.0 expect no update, latest 2.0 with minimum 0.5
  // expects the update button, and 2.0 for both stops start-up and leads to the update screen.
  const char* latestVersion = "1.0";
  const char* minVersion = "1.0";
  bool signedIn = true;
  bool withField = true;
  // expected
  bool backClickable = true;
  bool updateShown = false;
  bool memberShown = true;
  // "Main screen" is value1 of the row stored under "Main/Header", so this default holds only for
  // cases that keep both the main screen and the field component.
  const char* title = "Main screen";
};

// The case by its name in test listings.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class ScreenHeaderCases : public ScreenHeader, public ::testing::WithParamInterface<HeaderCase> {};

// One body serves all cases. It reaches the screen in one of three ways, compares the header with
// the expected fields, and finally tries to go back where that should be impossible.
TEST_P(ScreenHeaderCases, Initialize) {
  const auto& c = GetParam();
  // Set before Start, so the versions are in place when start-up looks at them.
  Remote({{"LatestVersion-Android", std::string(c.latestVersion)}, {"MinVersion-Android", std::string(c.minVersion)}});
  factory->database->fields["Main/Header"] = Row<DbFieldMaster>({{"rowID", 4}, {"value1", "Main screen"}});
  factory->database->fields["ResetPassword/Header"] = Row<DbFieldMaster>({{"rowID", 5}, {"value1", "Reset"}});
  // This stopover has no field component because no row is stored for "SignIn/Header".
  HeaderScreen(ScreenName::SignIn, false);
  HeaderScreen(c.screen, c.withField, c.backButton);
  Start();
  if (c.signedIn) SignIn();

  // The update check itself brings up the screen here, so viaAnotherScreen has no effect in this
  // case.
  if (c.screen == ScreenName::UpdateAvailable) {
    ASSERT_TRUE(Wait(app()->CheckForUpdateOrMaintenance()));  // start-up stopped: no managers
    Settle();
  } else if (c.viaAnotherScreen) {
    ASSERT_TRUE(Go(ScreenName::SignIn));
    // Without this, a photo request or task read made by the stopover's header would be counted
    // too, and the exact count of one request below would no longer speak for the screen under
    // test.
    ForgetCalls();
    ASSERT_TRUE(Go(c.screen));
  } else {
    // Loading the scene directly goes past LoadScreen, so no earlier screen is recorded and Back
    // has nowhere to lead although the header has the button.
    const auto load = Platform::SceneManager::LoadSceneAsync(Platform::ToString(c.screen));
    driver.RunUntil([&] { return load->IsDone(); });
    Settle();
  }

  ASSERT_NE(Header(), nullptr);
  EXPECT_EQ(Header()->HasBackButton(), c.backButton);
  EXPECT_EQ(Header()->backButton->Interactable(), c.backClickable);
  // The button and the app must agree. In NoActiveBackButton another screen was visited before,
  // yet both are expected to say no because the screen itself offers no Back.
  EXPECT_EQ(app()->CanGoBack(), c.backClickable);
  EXPECT_EQ(Shown("Canvas/Header/Update"), c.updateShown);
  EXPECT_EQ(Shown("Canvas/Header/Profile"), c.memberShown);
  EXPECT_FALSE(Shown("Canvas/Header/Activity")) << "no activity is running";
  EXPECT_EQ(Header()->Title(), c.title);
  EXPECT_EQ(driver.ReadText("Canvas/Header/Title"), c.title);
  // On the update screen the header has the component but is expected to leave Field null, since
  // the data managers were never started.
  EXPECT_EQ(Header()->Field != nullptr, c.withField && c.screen != ScreenName::UpdateAvailable);
  if (c.memberShown) {
    // Exactly one request, and it must name the header's own image as its target, so a picture
    // loaded twice or into another image fails the case.
    ASSERT_EQ(factory->photos->requests.size(), 1U);
    EXPECT_EQ(factory->photos->requests[0].first, "501/Work/3.jpg");
    EXPECT_EQ(factory->photos->requests[0].second, driver.GetComponent<Platform::Image>("Canvas/Header/Profile"));
    EXPECT_GT(factory->projects->taskReads, 0);
  } else {
    // A hidden member area must also cost nothing: no photo is requested and neither tasks nor
    // activities are read.
    EXPECT_THAT(factory->photos->requests, IsEmpty());
    EXPECT_EQ(factory->projects->taskReads, 0);
    EXPECT_EQ(factory->projects->activityReads, 0);
  }

  // Neither the button nor the back key moves when Back is not offered.
  if (!c.backClickable) {
    const auto shown = app()->CurrentScreen();
    // The tap is tried only where the header has a button. In EmptyBackStack the button is visible
    // but not interactable, so the tap lands on it and must have no effect.
    if (c.backButton) {
      EXPECT_TRUE(TapOn(driver, "Canvas/Header/Back"));
    }
    driver.PressBack();
    // A few frames pass before the comparison, so a screen change that was wrongly begun has a
    // chance to show.
    driver.Step(3);
    EXPECT_EQ(app()->CurrentScreen(), shown);
  }
  EXPECT_EQ(Platform::SceneManager::FindComponent<UI::Popups::MenuPopupScript>(), nullptr);
}

// The name of each case becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenHeaderCases,
    ::testing::Values(
        HeaderCase{.name = "SignedInNoUpdate"},
        HeaderCase{.name = "NoActiveBackButton", .backButton = false, .backClickable = false},
        HeaderCase{.name = "EmptyBackStack",
                   .viaAnotherScreen = false,
                   .withField = false,
                   .backClickable = false,
                   .title = "Title"},
        HeaderCase{.name = "UpdateAvailable", .latestVersion = "2.0", .minVersion = "0.5", .updateShown = true},
        HeaderCase{.name = "UpdateRequired",
                   .screen = ScreenName::UpdateAvailable,
                   .latestVersion = "2.0",
                   .minVersion = "2.0",
                   .memberShown = false,
                   .title = "Title"},
        HeaderCase{
            .name = "ResetPassword", .screen = ScreenName::ResetPassword, .memberShown = false, .title = "Reset"},
        HeaderCase{.name = "NobodySignedIn", .signedIn = false, .memberShown = false},
        HeaderCase{.name = "NoFieldComponent", .withField = false, .title = "Title"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both controls are tapped on one loaded header. The minimum of 0.5 keeps the update optional, so
// the main screen loads and shows the button instead of being replaced by the update screen.
TEST_F(ScreenHeader, TheUpdateAndProfileButtonsOpenTheUpdateScreenAndTheMenu) {
  Remote({{"LatestVersion-Android", std::string("2.0")}, {"MinVersion-Android", std::string("0.5")}});
  HeaderScreen(ScreenName::Main, false);
  HeaderScreen(ScreenName::UpdateAvailable, false);
  Start();
  SignIn();
  ASSERT_TRUE(Go(ScreenName::Main));

  EXPECT_TRUE(TapOn(driver, "Canvas/Header/Profile"));
  const auto menu = Platform::SceneManager::FindComponent<UI::Popups::MenuPopupScript>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(UI::Popups::PopupBaseScript::CurrentPopups().back().get(), menu.get()) << "initialised: registered";

  // The menu's backdrop covers the screen: closed first.
  menu->Close();
  driver.Step();
  EXPECT_TRUE(TapOn(driver, "Canvas/Header/Update"));
  driver.RunUntil([] { return AppManager::Screens()->CurrentScreen() == ScreenName::UpdateAvailable; });
}

// Follows the chain from the screen's name to feature 12, from its helpCode 7 to the help row the
// transport answers, and on to the popup's title, numbers and description.
TEST_F(ScreenHeader, TheInfoButtonOpensTheHelpOfTheScreensFeature) {
  factory->database->fields["Main/Header"] = Row<DbFieldMaster>({{"rowID", 4}, {"value1", "Main screen"}});
  factory->database->features["Main"] = Row<DbFeatureMaster>({{"rowID", 12}, {"name", "Main"}, {"helpCode", 7}});
  HeaderScreen(ScreenName::Main, true);
  Start();
  factory->members->adminMode = true;  // the internal numbers show only to an administrator
  ASSERT_TRUE(Go(ScreenName::Main));
  EXPECT_EQ(Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>(), nullptr);

  EXPECT_TRUE(TapOn(driver, "Canvas/Header/Info"));
  // The popup needs rows that are read asynchronously, so it can't be expected in the same frame
  // as the tap.
  driver.RunUntil([] { return Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>() != nullptr; });
  const auto popup = Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>();
  EXPECT_EQ(popup->ShownTitle(), "Main screen");
  EXPECT_EQ(popup->ExtraInfo(), "FeatureID: 12 (Main), HelpID: 7");
  EXPECT_EQ(popup->Edit(), UI::Popups::EditRights::Admin);
  const auto help = std::dynamic_pointer_cast<DbHelpMaster>(popup->Described());
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->ID(), 7);
  EXPECT_EQ(help->ShortDesc(), "About the main screen");
  // The exact list also shows that "Main/Header" is looked up once: the popup's title comes
  // without a second read of the field row.
  EXPECT_THAT(factory->database->lookups, ElementsAre("Main/Header", "Main", "App/Short Desc", "App/Long Desc"));
}

// The info button stays visible without managers, so a tap has to be handled without touching the
// database. The button going non-interactable is the only visible reaction.
TEST_F(ScreenHeader, WithStartUpStoppedTheInfoButtonReadsNoDataManager) {
  Remote({{"LatestVersion-Android", std::string("2.0")}, {"MinVersion-Android", std::string("2.0")}});
  HeaderScreen(ScreenName::UpdateAvailable, true);
  Start();
  ASSERT_TRUE(Wait(app()->CheckForUpdateOrMaintenance()));
  Settle();
  ASSERT_FALSE(AppManager::HasDatabase());
  ASSERT_TRUE(Shown("Canvas/Header/Info"));
  // Gives the data folder a saved file before the tap, so the last check can tell whether handling
  // the tap has cleared the folder.
  FileUtils::Serialize(Settings::LastHomeScreenFile, ScreenName::LCHome);

  EXPECT_TRUE(TapOn(driver, "Canvas/Header/Info"));
  driver.Step(5);
  EXPECT_FALSE(Header()->infoButton->Interactable());
  EXPECT_TRUE(driver.LogMessages(Platform::LogKind::Exception).empty());
  EXPECT_FALSE(app()->ShownError());
  EXPECT_EQ(Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(DataPath() / "lhm.data")) << "the saved files stay";
}

TEST_F(ScreenHeader, AFailingFieldRowFailsTheLoadBeforeAnyScreenHandlerRuns) {
  // The stored task has already failed, so awaiting it rethrows the exception inside the header's
  // part of the load.
  factory->database->fields["Main/Header"] = Platform::Task<std::shared_ptr<DbFieldMaster>>::FromException(
      std::make_exception_ptr(Platform::KeyNotFoundException("A DbFieldMaster with the given rowID was not found.")));
  HeaderScreen(ScreenName::Main, true);
  Start();
  // The result is ignored on purpose of the checks below: the failure is recognised by the logged
  // message, and the order by the journal, where the screen's handler has left no entry.
  Wait(app()->LoadScreen(ScreenName::Main, false, {}));
  driver.Step(3);
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Exception, "A DbFieldMaster with the given rowID was not found."));
  EXPECT_THAT(Take("load:"), IsEmpty());
}

TEST_F(ScreenHeader, TheRunningActivityShowsOnceTheScreenHasLoadedAndOpensOnClick) {
  auto task = ReadRow<DbProjectTasks>({{"rowID", 77}, {"status", 1}});
  auto activity = DbRow::Create<DbProjectActivity>(DbStatusMasterKeys::Active);
  // At 12:34:25 the activity has run 1 h 5 min 25 s, shown as "1:05". After another 36.5 s it is 1
  // h 6 min and about 1 s, so the minute changes only by passing 12:35:00.
  activity->SetStartTime(Platform::DateTime(2026, 12, 26, 11, 29, 0, Platform::DateTimeKind::Utc));
  activity->SetParentID(77);
  activity->SetDbParent(task);
  // Left unanswered until the test sets its result, which keeps the header in the state where the
  // activity has been asked for but hasn't arrived.
  Platform::TaskCompletionSource<std::shared_ptr<DbProjectActivity>> activityRead;
  factory->projects->currentTask = DbRow::Create<DbMemberTasks>(DbStatusMasterKeys::Active);
  factory->projects->activity = activityRead.GetTask();
  auto hold = std::make_shared<Platform::TaskCompletionSource<void>>();
  HeaderScreen(ScreenName::Main, false, true, hold);
  HeaderScreen(ScreenName::LWEnterActivity, false);
  Start();
  SignIn();

  // LoadScreen is called directly because Go would settle, and that can't finish while the handler
  // is held and the indicator is up.
  Wait(app()->LoadScreen(ScreenName::Main, false, {}));
  driver.Step(10);
  ASSERT_TRUE(AppManager::Popups()->IsLoading()) << "the screen's handler still runs";
  // The header reads the running task only after the screen's handler has finished, so ten frames
  // of waiting must not produce a single read.
  EXPECT_EQ(factory->projects->taskReads, 0);
  EXPECT_FALSE(Shown("Canvas/Header/Activity"));

  hold->SetResult();
  driver.RunUntil([&] { return factory->projects->activityReads == 1; });
  driver.Step(3);
  EXPECT_TRUE(AppManager::Popups()->IsLoading()) << "the activity is read under the indicator";
  EXPECT_FALSE(Shown("Canvas/Header/Activity"));

  activityRead.SetResult(activity);
  driver.RunUntil([&] { return Shown("Canvas/Header/Activity"); });
  EXPECT_EQ(driver.ReadText("Canvas/Header/Activity/Duration"), "1:05");
  driver.AdvanceRealTime(36.5);  // 12:35:01
  EXPECT_EQ(driver.ReadText("Canvas/Header/Activity/Duration"), "1:06");

  EXPECT_TRUE(TapOn(driver, "Canvas/Header/Activity"));
  driver.RunUntil([] { return AppManager::Screens()->CurrentScreen() == ScreenName::LWEnterActivity; });
  Settle();
  // The first entry is the main screen, loaded without data. The second shows that the click
  // passes the parent task first and the activity after it, the order the receiving screen gets
  // them in.
  EXPECT_THAT(Take("load:"), ElementsAre("load:screen:", "load:screen:DbProjectTasks,DbProjectActivity"));
}

}  // namespace
}  // namespace Kelvora::App::Testing

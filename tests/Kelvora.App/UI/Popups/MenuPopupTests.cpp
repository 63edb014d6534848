// The main menu on a started app: the update entry by the update need, the entries' screens,
// administrator mode, signing out, the about box's tags, and Back closing only the menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/Popups/MenuPopupScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Services/ServiceLocator.h"
#include "tests/Kelvora.App/StartTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using UI::Popups::MenuPopupScript;
using ::testing::Contains;

// Fixture for a started app on Main. Tests call StartOnMain or Start first, then OpenMenu, then
// Choose, and read the outcome from the app's current screen and from whether a menu component is
// still in the scene.
class MenuPopup : public StartTest {
 protected:
  // Main and every screen the menu leads to, then the app started on Main.
  void StartOnMain(const char* latestVersion = "1.0", const char* minVersion = "1.0") {
    // Both values go in before Start. The defaults of 1.0 and 1.0 leave the update entry hidden,
    // so a test that needs it passes other versions.
    Remote({{"LatestVersion-Android", std::string(latestVersion)}, {"MinVersion-Android", std::string(minVersion)}});
    for (const auto screen : {ScreenName::Main, ScreenName::UpdateAvailable, ScreenName::LCHome, ScreenName::LWHome,
                              ScreenName::MyProfile, ScreenName::SphereManager})
      Screen(screen);
    Start();
    ASSERT_TRUE(Wait(app()->LoadScreen(ScreenName::Main, false, {})));
    Settle();
  }
  void Settle() {
    // Waits until the popup manager has finished loading, then runs two more steps so that the
    // checks see the new screen and not the one being replaced.
    driver.RunUntil([] { return !AppManager::Popups()->IsLoading(); });
    driver.Step(2);
  }
  std::shared_ptr<MenuPopupScript> OpenMenu() {
    auto menu = AppManager::Popups()->Show<MenuPopupScript>();
    // Show only brings the menu up; its entries can be checked or clicked once Initialize and a
    // step have run.
    menu->Initialize();
    driver.Step();
    return menu;
  }
  // Clicks the entry and lets the screen change run.
  void Choose(const std::string& entry) {
    driver.Click("MenuPopup/" + entry);
    Settle();
  }
  // Tests the whole chain of parents, so an entry under a hidden parent counts as hidden. The path
  // has to exist, because the result of Get is used without a null check.
  bool Shown(const std::string& path) const { return driver.Get(path)->ActiveInHierarchy(); }
};

// A newer version alone does not show the entry: with latest 2.0 it stays hidden while the minimum
// is also 2.0, and appears once the minimum is 0.5.
TEST_F(MenuPopup, TheUpdateEntryShowsOnlyWhileAnUpdateIsAvailable) {
  struct Case {
    const char *latest, *min;
    bool shown;
  };
  Start();
  for (const Case c : {Case{"1.0", "1.0", false}, Case{"2.0", "2.0", false}, Case{"2.0", "0.5", true}}) {
    SCOPED_TRACE(std::string(c.latest) + "/" + c.min);
    // The app is started once, and the values change between passes. The menu is opened after the
    // change, so each pass sees its own pair.
    Remote({{"LatestVersion-Android", std::string(c.latest)}, {"MinVersion-Android", std::string(c.min)}});
    const auto menu = OpenMenu();
    EXPECT_EQ(Shown("MenuPopup/Update"), c.shown);
    EXPECT_FALSE(Shown("MenuPopup/Exit"));
    EXPECT_EQ(Platform::EventSystem::CurrentSelectedGameObject(), driver.Get("MenuPopup/Close"));
    menu->Close();
    // Lets the close finish, so that the paths of the next pass lead to the new menu.
    driver.Step();
  }
}

TEST_F(MenuPopup, EntriesLoadTheirScreens) {
  // These versions are the pair that shows the update entry, which the last row of the table
  // clicks.
  StartOnMain("2.0", "0.5");
  const std::pair<const char*, ScreenName> entries[] = {{"LC", ScreenName::LCHome},
                                                        {"LW", ScreenName::LWHome},
                                                        {"Profile", ScreenName::MyProfile},
                                                        {"Update", ScreenName::UpdateAvailable}};
  for (const auto& [entry, screen] : entries) {
    SCOPED_TRACE(entry);
    // A new menu is needed for each entry, since the previous one ended with the screen it was
    // opened on.
    OpenMenu();
    Choose(entry);
    EXPECT_EQ(app()->CurrentScreen(), screen);
    EXPECT_EQ(Platform::SceneManager::FindComponent<MenuPopupScript>(), nullptr) << "ended with its screen";
  }
}

TEST_F(MenuPopup, SphereAdministrationNeedsAdministratorMode) {
  StartOnMain();
  const auto menu = OpenMenu();
  Choose("AdminSpheres");
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::Main);
  // Owner is checked first, so the path is looked up only while the menu still has its object.
  EXPECT_TRUE(menu->Owner() && Shown("MenuPopup")) << "no reaction at all";

  // The mode changes while the same menu stays open, so the entry must follow the mode at the
  // click, not the one at opening.
  factory->members->adminMode = true;
  Choose("AdminSpheres");
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::SphereManager);
}

TEST_F(MenuPopup, SigningOutForgetsTheMemberAndLandsOnMain) {
  StartOnMain();
  // Leaves Main first, so that ending on Main can only come from signing out.
  ASSERT_TRUE(Wait(app()->LoadScreen(ScreenName::LCHome, false, {})));
  Settle();
  // Signs a member in, so that the SignedIn check below has something to lose.
  factory->members->current = ReadRow<Client::Tables::DbMemberRoleMaster>({{"memberRoleID", 501}});
  OpenMenu();
  Choose("SignOut");
  EXPECT_THAT(factory->members->Calls(), Contains("SignOut"));
  EXPECT_FALSE(factory->members->SignedIn());
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::Main);
}

TEST_F(MenuPopup, TheAboutBoxReplacesTheVersionTagAndKeepsOthers) {
  StartOnMain();
  // Set before the click that reads it. The text holds two tags: {Version} is filled in, while
  // {Build} must come out unchanged.
  factory->database->fields["App/About"] = FakeDatabaseManager::RowTask<Client::Tables::DbFieldMaster>::FromResult(
      FieldRow({{"rowID", 70}, {"name", "About"}, {"value1", "About Kelvora"},
                {"value2", "Version {Version}, build {Build}."}}));
  OpenMenu();
  Choose("About");
  // The box appears some steps after the click, so its texts are read only once it is in the
  // scene.
  driver.RunUntil([] { return Platform::SceneManager::FindComponent<UI::Popups::MessagePopupScript>() != nullptr; });
  const std::string version = Platform::ServiceLocator::GetAppEnvironment()->Version();
  EXPECT_EQ(driver.ReadText("MessagePopup/Title"), "About Kelvora");
  EXPECT_EQ(driver.ReadText("MessagePopup/Message"), "Version " + version + ", build {Build}.");
}

TEST_F(MenuPopup, BackClosesOnlyTheMenu) {
  StartOnMain();
  // With LCHome loaded on top of Main, a Back that went past the menu would show as a change of
  // screen.
  ASSERT_TRUE(Wait(app()->LoadScreen(ScreenName::LCHome, false, {})));
  Settle();
  OpenMenu();
  driver.PressBack();
  Settle();
  EXPECT_EQ(Platform::SceneManager::FindComponent<MenuPopupScript>(), nullptr);
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::LCHome);

  // The close button has to give the same result as Back: no menu, same screen.
  OpenMenu();
  Choose("Close");
  EXPECT_EQ(Platform::SceneManager::FindComponent<MenuPopupScript>(), nullptr);
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::LCHome);
}

}  // namespace
}  // namespace Kelvora::App::Testing

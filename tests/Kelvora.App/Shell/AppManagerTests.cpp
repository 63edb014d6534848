/*
 * Checks the static manager slots of AppManager, first bare and then as the shell fixture leaves
 * them. The first test empties the slots with Reset, so the four getters it tries must each throw
 * a message naming their own manager; it then fills the photo slot once and shows that a second
 * manager is refused. The second test reads the state the fixture has set up, where
 * CloseApplication stands for having no screen and there is nothing to go back to.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Kelvora.App/Shell/AppManager.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App {
namespace {

// Joins type name and message as "TypeName: Message", so one comparison checks both. An exception
// that is not a Platform::Exception passes through and fails the test.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Platform::Exception& e) {
    return std::string(e.TypeName()) + ": " + e.Message();
  }
  return "no failure";
}

TEST(AppManagerSlots, AnUnsetSlotSaysWhichManagerIsMissing) {
  AppManager::Reset();
  EXPECT_EQ(FailureOf([] { (void)AppManager::Members(); }),
            "InvalidOperationException: The member manager has not been created.");
  EXPECT_EQ(FailureOf([] { (void)AppManager::Screens(); }),
            "InvalidOperationException: The application manager has not been created.");
  EXPECT_EQ(FailureOf([] { (void)AppManager::Popups(); }),
            "InvalidOperationException: The popup manager has not been created.");
  EXPECT_EQ(FailureOf([] { (void)AppManager::Emails(); }),
            "InvalidOperationException: The e-mail manager has not been created.");
  EXPECT_FALSE(AppManager::HasPhotos());

  auto photos = std::make_shared<Testing::FakePhotoManager>();
  AppManager::SetPhotos(photos);
  EXPECT_TRUE(AppManager::HasPhotos());
  EXPECT_EQ(AppManager::Photos(), photos);
  EXPECT_EQ(FailureOf([] { AppManager::SetPhotos(std::make_shared<Testing::FakePhotoManager>()); }),
            "InvalidOperationException: The photo manager has already been created.");
  AppManager::Reset();
  EXPECT_FALSE(AppManager::HasPhotos());
}

class AppManagerState : public Testing::ShellTest {};

TEST_F(AppManagerState, StartsOnNoScreenWithoutBack) {
  const auto app = AppManager::Screens();
  EXPECT_EQ(app, screens);
  EXPECT_EQ(app->CurrentScreen(), ScreenName::CloseApplication);
  EXPECT_EQ(app->PreviousScreen(), ScreenName::CloseApplication);
  EXPECT_FALSE(app->BackButtonAvailable());
  EXPECT_EQ(AppManager::Emails(), emails);
  EXPECT_TRUE(AppManager::HasMembers() && AppManager::HasDatabase() && AppManager::HasSpheres() &&
              AppManager::HasProjects());
}

}  // namespace
}  // namespace Kelvora::App

/*
 * Checks the behaviour popups have in common: their stacking, the Back flag they save, their close
 * event, their answer to a screen change, and the conditions Initialize puts on their objects. A
 * second fixture checks the exact mail link behind the feedback button. The tests open a popup,
 * initialise it, act on it, and then read the list of current popups, the screens' Back flag or
 * the recorded links. That list is shared by all popups and is kept in stacking order, with the
 * front popup last. Closing takes effect over the following step, so the driver is stepped before
 * a test checks that a popup is gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/Popups/ConfirmPopupScript.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/LoadingPopupScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "tests/Kelvora.App/UI/Popups/PopupTestSupport.h"

namespace Kelvora::App::UI::Popups {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PopupFramework : public Testing::PopupTest {
 protected:
  std::shared_ptr<MessagePopupScript> Message(const std::string& title = "Note") {
    auto popup = Open<MessagePopupScript>("MessagePopup");
    popup->Initialize(title, "text");
    return popup;
  }

  // Reads the canvas orders in list order, so one comparison covers both the order of the popups
  // and their numbers.
  static std::vector<int> Orders() {
    std::vector<int> orders;
    for (const auto& popup : PopupBaseScript::CurrentPopups()) orders.push_back(popup->GetCanvas()->SortingOrder());
    return orders;
  }
};

// A new popup goes 20 above the front one, and the first starts at 2000. Once the first of two has
// closed, the one left stays at 2020 and the third gets 2040. Numbering by count would give the
// third 2020 as well, level with the popup it should cover.
TEST_F(PopupFramework, StacksAboveTheFrontPopupNotByCount) {
  auto first = Message("first");
  auto second = Message("second");
  EXPECT_THAT(Orders(), ElementsAre(2000, 2020));

  first->Close();
  driver.Step();
  EXPECT_THAT(PopupBaseScript::CurrentPopups(), ElementsAre(second));
  auto third = Message("third");
  EXPECT_THAT(Orders(), ElementsAre(2020, 2040));
  EXPECT_EQ(third->GetCanvas()->SortingOrder(), 2040);
}

// Moving a popup to the front puts it last in the list and numbers the list again from 2000 in
// steps of 20. From a, b, c the list becomes b, c, a, so b drops from 2020 to 2000 and a rises to
// 2040.
TEST_F(PopupFramework, MoveToFrontRenumbersInListOrder) {
  auto a = Message("a");
  auto b = Message("b");
  auto c = Message("c");

  c->MoveToFront();  // already the front: nothing changes
  EXPECT_THAT(PopupBaseScript::CurrentPopups(), ElementsAre(a, b, c));
  EXPECT_THAT(Orders(), ElementsAre(2000, 2020, 2040));

  a->MoveToFront();
  EXPECT_THAT(PopupBaseScript::CurrentPopups(), ElementsAre(b, c, a));
  EXPECT_EQ(b->GetCanvas()->SortingOrder(), 2000);
  EXPECT_EQ(c->GetCanvas()->SortingOrder(), 2020);
  EXPECT_EQ(a->GetCanvas()->SortingOrder(), 2040);
}

// The flag from before the first popup is what comes back at the end, not the one a popup set in
// between. Both values are tried, because with only one of them a fixed value at the end would
// pass too.
TEST_F(PopupFramework, TheLastPopupToCloseRestoresTheSavedBackFlag) {
  for (const bool screenFlag : {true, false}) {
    SCOPED_TRACE(screenFlag);
    screens->SetBackButtonAvailable(screenFlag);
    auto message = Message();
    // An open message has Back on even when the screen had it off, since Back is one of the ways
    // to close it.
    EXPECT_TRUE(screens->BackButtonAvailable());

    // The loading popup opens and closes over the message: Back stays off until the message closes.
    auto loading = Open<LoadingPopupScript>("LoadingPopup");
    EXPECT_FALSE(screens->BackButtonAvailable());
    loading->Close();
    driver.Step();
    // Closing the loading popup must not restore anything while the message is still open; only an
    // empty list brings back the screen's flag.
    EXPECT_FALSE(screens->BackButtonAvailable());

    message->Close();
    driver.Step();
    EXPECT_THAT(PopupBaseScript::CurrentPopups(), IsEmpty());
    EXPECT_EQ(screens->BackButtonAvailable(), screenFlag);
  }
}

TEST_F(PopupFramework, OnCloseIsRaisedOnceHoweverThePopupGoes) {
  // An empty scene to load, so that the popup can go by its own scene being unloaded.
  Platform::SceneManager::Register("Next", [](Platform::Scene&) {});
  struct Way {
    const char* name;
    // Takes all that any of the ways may need; each uses only its part, such as the driver for a
    // click or the popup for a direct call.
    std::function<void(Testing::PopupTest&, Platform::Testing::Driver&, MessagePopupScript&)> close;
  };
  const Way ways[] = {
      {"close button", [](auto&, auto& d, auto&) { d.Click("MessagePopup/Close"); }},
      {"Close()", [](auto&, auto&, auto& p) { p.Close(); }},
      {"Back",
       [](auto&, auto&, auto& p) {
         // Calls the cleanup the way a Back does. The answer is false because the popup uses up
         // the Back by closing, and the wait is limited to a second so that a missing answer
         // cannot hang the test.
         auto answer = p.OnScreenCleanup(ScreenName::CloseApplication, true);
         EXPECT_FALSE(Platform::SyncWait(answer, std::chrono::seconds(1)));
       }},
      {"scene unload",
       [](auto&, auto& d, auto&) {
         auto load = Platform::SceneManager::LoadSceneAsync("Next");
         d.RunUntil([&] { return load->IsDone(); });
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    auto popup = Message();
    int closed = 0;
    auto token = popup->OnClose().Subscribe([&] {
      ++closed;
      EXPECT_THAT(PopupBaseScript::CurrentPopups(), IsEmpty());  // raised after it left the list
    });
    way.close(*this, driver, *popup);
    // Steps past the close before counting, so that a second event raised late would be counted
    // too.
    driver.Step(2);
    EXPECT_EQ(closed, 1);
    // The test's pointer keeps the script object in memory, so it can still be asked whether it
    // exists in the scene.
    EXPECT_FALSE(popup->Exists());
  }
}

// The second argument says whether the move is a Back, and the answer says whether the move may go
// on. A message lets a forward move pass and stays open, but stops a Back and closes. A
// notification lets both pass and stays.
TEST_F(PopupFramework, ScreenCleanupClosesOnBackAndLetsForwardMovesThrough) {
  auto message = Message();
  EXPECT_TRUE(
      Platform::SyncWait(message->OnScreenCleanup(ScreenName::CloseApplication, false), std::chrono::seconds(1)));
  driver.Step();
  EXPECT_TRUE(message->Exists());

  auto notification = Open<NotificationPopupScript>("NotificationPopup");
  notification->Initialize("Saved");
  EXPECT_TRUE(
      Platform::SyncWait(notification->OnScreenCleanup(ScreenName::CloseApplication, true), std::chrono::seconds(1)));
  EXPECT_FALSE(
      Platform::SyncWait(message->OnScreenCleanup(ScreenName::CloseApplication, true), std::chrono::seconds(1)));
  driver.Step();
  EXPECT_TRUE(notification->Exists());
  EXPECT_FALSE(message->Exists());
  EXPECT_THAT(PopupBaseScript::CurrentPopups(), ElementsAre(notification));

  EXPECT_EQ(notification->Layer(), CleanupLayer::Popup);
  EXPECT_EQ(Open<ImageCropPopupScript>("ImageCropPopup")->Layer(), CleanupLayer::Window);

  // A popup already closing lets a Back through: its own close handler may be going back.
  auto closing = Message("Closing");
  // No step runs between the close and the cleanup, so the popup is asked while it is still
  // closing.
  closing->Close();
  EXPECT_TRUE(
      Platform::SyncWait(closing->OnScreenCleanup(ScreenName::CloseApplication, true), std::chrono::seconds(1)));
}

TEST_F(PopupFramework, PopupsWithoutCanvasOrButtonFailInitializeAndRegisterNothing) {
  auto bare = Platform::GameObject::Create("Bare");
  // Given a close button, so that the missing canvas is the only reason to fail.
  Platform::GameObject::Create("Close", bare)->AddComponent<Platform::Button>();
  auto noCanvas = bare->AddComponent<MessagePopupScript>();
  EXPECT_THROW(
      {
        try {
          // The inner catch checks the text and throws again, so that the outer check still sees
          // the exception and can test its type.
          noCanvas->Initialize("t", "x");
        } catch (const Platform::InvalidOperationException& e) {
          EXPECT_STREQ(e.what(), "The popup Bare has no canvas on its object.");
          throw;
        }
      },
      Platform::InvalidOperationException);

  // The opposite case: there is a canvas, but no button that could close the popup.
  auto buttonless = Platform::GameObject::Create("Buttonless");
  buttonless->AddComponent<Platform::Canvas>();
  auto noButton = buttonless->AddComponent<ConfirmPopupScript>();
  EXPECT_THROW(
      {
        try {
          noButton->Initialize("t", "x");
        } catch (const Platform::InvalidOperationException& e) {
          EXPECT_STREQ(e.what(), "The popup Buttonless has no button to close it.");
          throw;
        }
      },
      Platform::InvalidOperationException);
  // Both failures must come before the popup joins the list; otherwise a popup that never opened
  // would count in the stacking and in the Back flag.
  EXPECT_THAT(PopupBaseScript::CurrentPopups(), IsEmpty());
}

// The feedback link, subject and body each one URI component.
class PopupFeedback : public PopupFramework {
 protected:
  PopupFeedback() {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the next line loads it.
    std::ofstream(DataPath() / "deployment.json") << R"({"FeedbackAddress": "feedback@kelvora.test"})";
    EXPECT_TRUE(Settings::LoadDeployment(DataPath() / "deployment.json"));
    // With no offset from UTC, the clock time 15:04:05 set below appears in the link as 3:04:05 PM
    // wherever the test runs.
    Platform::Time::SetLocalZone(Platform::TimeSpan(0));
    Platform::Time::SetWallClock(Platform::DateTime(2026, 12, 25, 15, 4, 5, Platform::DateTimeKind::Utc));
    services.appEnvironment->SetPlatform(Platform::RuntimePlatform::Android);
    services.appEnvironment->SetVersion("1.4.2");
  }
  // The zone is set for the whole process, so it is cleared again for the tests that follow.
  ~PopupFeedback() override { Platform::Time::SetLocalZone(std::nullopt); }

  static std::shared_ptr<Client::Tables::DbMemberRoleMaster> Role(std::int64_t id, std::optional<std::string> orgName) {
    auto role = Client::DbRow::Create<Client::Tables::DbMemberRoleMaster>(Client::DbStatusMasterKeys::Active);
    role->SetMemberRoleID(id);
    role->SetFirstName("Ann");
    role->SetLastName("Lee");
    role->SetOrgName(std::move(orgName));
    role->SetEmail("ann@lee.test");
    return role;
  }
};

TEST_F(PopupFeedback, OpensTheExactMailLinkForEachMemberLine) {
  const std::string head =
      "mailto:feedback@kelvora.test?subject=Feedback%3A%20x%26cc%3Da%40b.c%23&body="
      "%0A%0ATimestamp%3A%2012%2F25%2F2026%203%3A04%3A05%20PM%0APlatform%3A%20Android%0AVersion%3A%201.4.2"
      "%0AScreen%3A%20CloseApplication%0AItem%3A%20xandcc%3Da%40b.c%23%0A";
  // The percent sign of the message becomes %25, while the parentheses stay as they are.
  const std::string tail = "%0AMessage%3A%0ATom%20and%20Jerry%20(50%25)%0A";
  struct Case {
    const char* name;
    std::shared_ptr<Client::Tables::DbMemberRoleMaster> current;
    bool failing;
    std::string memberLine;
  };
  const Case cases[] = {
      {"signed in", Role(4201, "Acme & Sons"), false, "Member%3A%20Acme%20and%20Sons%20(ann%40lee.test)"},
      {"nobody", nullptr, false, "Member%3A%20Not%20signed%20in"},
      {"read failing", nullptr, true, "Member%3A%20Couldn't%20access%20data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    members->current = c.current;
    // Set on each pass, so that a failure from an earlier case does not carry over. It must be in
    // place before the click that builds the link.
    members->failure = c.failing ? std::make_exception_ptr(Platform::InvalidOperationException("cache gone")) : nullptr;
    auto popup = Open<MessagePopupScript>("MessagePopup");
    popup->Initialize("x&cc=a@b.c#", "Tom & Jerry (50%)");
    // The body is still plain text here, but the ampersand is already a word; the encoding is
    // added when the link is made.
    EXPECT_THAT(popup->GetFeedbackBody(), ::testing::EndsWith("Message:\nTom and Jerry (50%)\n"));
    driver.Click("MessagePopup/Feedback");
    // Stops the test if no link was opened, because taking the last element of an empty list is
    // undefined.
    ASSERT_FALSE(services.appEnvironment->OpenedUrls().empty());
    EXPECT_EQ(services.appEnvironment->OpenedUrls().back(), head + c.memberLine + tail);
    // The warning must be there when the read fails and absent otherwise, so both sides are
    // compared and not just the failing case.
    EXPECT_EQ(driver.Logged(Platform::LogKind::Warning, "Error during current member access: cache gone"), c.failing);
    popup->Close();
    driver.Step();
    // Empties the log, so that a warning from this pass cannot answer for the next.
    driver.ClearLog();
  }
}

}  // namespace
}  // namespace Kelvora::App::UI::Popups

// Popups tapped where they are drawn, over a screen that counts the taps it gets: every button
// of every popup takes its tap, nothing beneath an open popup gets one (the notification lets
// them through), and every text stands out from what it is drawn on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/Popups/ConfirmPopupScript.h"
#include "Kelvora.App/UI/Popups/DatePickerPopupScript.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/LoadingPopupScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Templates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "tests/Kelvora.App/UI/Popups/PopupTestSupport.h"
#include "tests/Kelvora.App/UI/TapSupport.h"

namespace Kelvora::App::UI::Popups {
namespace {

using App::Testing::ColourBeneath;
using App::Testing::ContrastRatio;
using App::Testing::TapAt;
using App::Testing::TapOn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The light background of the app's screens.
constexpr Platform::Color kScreenColour{0.96F, 0.97F, 0.98F, 1.0F};

// The small texture stands for any picture; the crop popup takes it directly and the upload popup
// as a sprite.
std::shared_ptr<Platform::Texture> Picture() { return std::make_shared<Platform::Texture>(4, 4); }

class PopupTaps : public Testing::PopupTest {
 protected:
  PopupTaps() {
    // The screen beneath: a drawn canvas whose whole area is one button.
    auto canvas = AnchoredChild("Screen", nullptr, {0, 0}, {1, 1});
    // The canvas, raycaster, image and button together make the screen something a tap can reach,
    // so a count of zero means that the popup stopped the tap.
    canvas->AddComponent<Platform::Canvas>();
    canvas->AddComponent<Platform::GraphicRaycaster>();
    canvas->AddComponent<Platform::Image>()->SetColor(kScreenColour);
    // The subscription is kept in a member, so that counting goes on for the whole test.
    screenTap_ = canvas->AddComponent<Platform::Button>()->OnClick().Subscribe([this] { ++screenTaps; });
    std::ofstream(DataPath() / "deployment.json") << R"({"FeedbackAddress": "feedback@kelvora.test"})";
    EXPECT_TRUE(Settings::LoadDeployment(DataPath() / "deployment.json"));
  }

  // Points on a popup that are no control of it: a corner of the screen (the backdrop), and the
  // middle of its title or, without one, of the screen.
  std::vector<Platform::Vector2> Elsewhere(const std::string& name) {
    // The first two points lie 10 inside opposite corners of a 1080 by 1920 screen, whose middle
    // is 540, 960.
    std::vector<Platform::Vector2> points{{10, 10}, {1070, 1910}};
    // Not every popup has a title, so the list holds four points with one and three without.
    if (const auto title = driver.Find(name + "/Title")) points.push_back(App::Testing::CentreOf(*title));
    points.push_back({540, 960});
    return points;
  }

 public:
  // Public because the functions in the case table are not members of the fixture and write to the
  // results and tokens through a reference.
  int screenTaps = 0;
  // What the popups delivered when they closed, and the subscriptions that record it.
  std::vector<std::string> results;
  // Declared after the results, so the subscriptions are destroyed before the list they write to.
  std::vector<Platform::Subscription> tokens;

 private:
  Platform::Subscription screenTap_;
};

// One popup with the taps to make on it. The last tap has to be the one that closes it, since the
// test expects the popup gone after the list and compares the results in the same order.
struct TapCase {
  const char* name;
  // Opens and initialises the popup; its results go into `results`.
  std::function<std::shared_ptr<PopupBaseScript>(PopupTaps&)> open;
  // Its buttons, in the order tapped, with the result each adds ("" for none).
  std::vector<std::pair<std::string, std::string>> taps;
};

// Opens a popup straight from its template and leaves Initialize to the caller, because the
// arguments differ from popup to popup.
template <typename T>
std::shared_ptr<T> Opened(const std::string& name) {
  return Platform::Templates::Instantiate("Popups/" + name)->GetComponent<T>();
}

// Built once and shared by the tests. Each test has a fixture of its own, so the functions take it
// as an argument and keep no reference to an earlier one.
const std::vector<TapCase>& TapCases() {
  static const std::vector<TapCase> cases{
      {"MessagePopup",
       [](PopupTaps& t) {
         auto popup = Opened<MessagePopupScript>("MessagePopup");
         // The message reports its close through the function passed here, while the other popups
         // in the table report through OnClose.
         popup->Initialize("Service Unavailable", "Close this message to try again.",
                           [&t] { t.results.push_back("closed"); });
         return popup;
       },
       {{"Feedback", ""}, {"Close", "closed"}}},
      {"ConfirmPopup",
       [](PopupTaps& t) {
         auto popup = Opened<ConfirmPopupScript>("ConfirmPopup");
         popup->Initialize("Delete", "Delete it?");
         t.tokens.push_back(
             popup->OnClose().Subscribe([&t](bool ok) { t.results.push_back(ok ? "confirmed" : "closed"); }));
         return popup;
       },
       {{"Feedback", ""}, {"Confirm", "confirmed"}}},
      {"DatePickerPopup",
       [](PopupTaps& t) {
         auto popup = Opened<DatePickerPopupScript>("DatePickerPopup");
         // Starts with a date already set, so that tapping Select alone delivers a successful
         // pick.
         popup->Initialize("Start", PickerKind::Date, Platform::DateTime(2026, 12, 25));
         t.tokens.push_back(
             popup->OnClose().Subscribe([&t](const auto& r) { t.results.push_back(r.success ? "picked" : "none"); }));
         return popup;
       },
       {{"Feedback", ""}, {"Select", "picked"}}},
      {"ImageCropPopup",
       [](PopupTaps& t) {
         auto popup = Opened<ImageCropPopupScript>("ImageCropPopup");
         t.tokens.push_back(popup->OnClose().Subscribe(
             [&t](const auto& cropped) { t.results.push_back(cropped ? "cropped" : "none"); }));
         popup->Initialize(Picture());
         return popup;
       },
       {{"Feedback", ""}, {"Zoom", ""}, {"Crop", "cropped"}}},
      {"UploadPopup",
       [](PopupTaps& t) {
         auto popup = Opened<UploadPopupScript>("UploadPopup");
         popup->Initialize(Platform::Sprite::Create(Picture()));
         t.tokens.push_back(
             popup->OnClose().Subscribe([&t](bool ok) { t.results.push_back(ok ? "uploaded" : "closed"); }));
         return popup;
       },
       {{"Feedback", ""}, {"Close", "closed"}}},
  };
  return cases;
}

TEST_F(PopupTaps, EveryButtonTakesTheTapWhereItIsDrawnAndNothingReachesTheScreen) {
  for (const auto& c : TapCases()) {
    SCOPED_TRACE(c.name);
    // One fixture serves all the cases, so results and taps from the previous popup are cleared
    // first.
    results.clear();
    screenTaps = 0;
    const auto popup = c.open(*this);
    driver.Step();

    // At each of these points something must take the tap, and the popup must still be there:
    // neither the backdrop nor the title closes it.
    for (const auto point : Elsewhere(c.name)) {
      EXPECT_NE(TapAt(driver, point), nullptr) << point.X << "," << point.Y;
      EXPECT_TRUE(popup->Exists());
    }
    // The opened links add up over the cases, so the count starts from what is there now, and each
    // tap on Feedback must add exactly one.
    std::size_t mails = services.appEnvironment->OpenedUrls().size();
    for (const auto& [button, result] : c.taps) {
      SCOPED_TRACE(button);
      EXPECT_TRUE(TapOn(driver, std::string(c.name) + "/" + button));
      if (button == "Feedback") {
        EXPECT_EQ(services.appEnvironment->OpenedUrls().size(), ++mails) << "the feedback mail opens";
      }
    }
    driver.Step();
    std::vector<std::string> expected;
    // Buttons with an empty result deliver nothing and are left out. For ImageCropPopup the three
    // taps therefore leave just "cropped".
    for (const auto& [button, result] : c.taps)
      if (!result.empty()) expected.push_back(result);
    EXPECT_EQ(results, expected);
    EXPECT_FALSE(popup->Exists()) << "the last tap closes it";
    EXPECT_EQ(screenTaps, 0) << "the screen beneath got a tap";

    // Closed, it lets the screen be tapped again.
    TapAt(driver, {540, 960});
    // Exactly one tap counted shows that the screen's button worked all along, so the zero above
    // was not due to a dead button.
    EXPECT_EQ(screenTaps, 1);
  }
}

// Covers the popups that the table closes by another button: Confirm, Select and Crop finish
// those, so their Close button is tapped only here.
TEST_F(PopupTaps, TheCloseButtonOfEveryTitledPopupClosesIt) {
  for (const auto& c : TapCases()) {
    SCOPED_TRACE(c.name);
    const auto popup = c.open(*this);
    EXPECT_TRUE(TapOn(driver, std::string(c.name) + "/Close"));
    driver.Step();
    EXPECT_FALSE(popup->Exists());
  }
  // The count is not reset between the cases, so this one check covers all the taps on the close
  // buttons.
  EXPECT_EQ(screenTaps, 0);
}

// The popups come straight from their templates, and only the notification is initialised.
// Blocking the taps must therefore already be part of the template and not depend on content
// loaded later.
TEST_F(PopupTaps, TheLoadingIndicatorAndTheContentPopupsBlockTapsTheNotificationLetsThemThrough) {
  struct Case {
    const char* name;
    bool letsThrough;
  };
  for (const auto& c : std::vector<Case>{{"LoadingPopup", false},
                                         {"DescPopup", false},
                                         {"DocumentPopup", false},
                                         {"MenuPopup", false},
                                         {"PermissionsPopup", false},
                                         {"PhotoViewPopup", false},
                                         {"PickRolePopup", false},
                                         {"RoleDescPopup", false},
                                         {"TaskPopup", false},
                                         {"NotificationPopup", true}}) {
    SCOPED_TRACE(c.name);
    screenTaps = 0;
    const auto popup = Platform::Templates::Instantiate(std::string("Popups/") + c.name);
    // For the other templates the component is not found and the step is skipped.
    if (const auto notification = popup->GetComponent<NotificationPopupScript>()) notification->Initialize("Saved");
    driver.Step();
    const auto points = Elsewhere(c.name);
    for (const auto point : points) TapAt(driver, point);
    if (const auto message = driver.Find(std::string(c.name) + "/Message")) TapOn(driver, message->Path());
    // The extra one is the tap on the message text. For a notification without a title that makes
    // three points and the message, so four taps must arrive; for the rest none may.
    EXPECT_EQ(screenTaps, c.letsThrough ? static_cast<int>(points.size()) + 1 : 0);
    // Destroyed directly, as most of these popups were never initialised and have no normal close
    // to go through.
    Platform::Destroy(popup);
    driver.Step();
  }
}

TEST_F(PopupTaps, TextsStandOutFromWhatTheyAreDrawnOn) {
  for (const auto& c : TapCases()) {
    SCOPED_TRACE(c.name);
    const auto popup = c.open(*this);
    driver.Step();
    int texts = 0;
    // Goes through the texts of the buttons too, since their labels are drawn on other colours
    // than the title.
    for (const auto& text : popup->Owner()->GetComponentsInChildren<Platform::Text>()) {
      SCOPED_TRACE(text->Owner()->Path());
      ++texts;
      EXPECT_GE(ContrastRatio(text->GetColor(), ColourBeneath(*text, kScreenColour)), 4.5);
    }
    // Without a minimum count, a popup in which no texts were found would pass the contrast check
    // with nothing compared.
    EXPECT_GE(texts, 4) << "title, message or labels";
    popup->Close();
    driver.Step();
  }
  // The notification has no place in the case table, which lists popups with buttons to tap, so
  // its message is checked separately.
  auto notification = Opened<NotificationPopupScript>("NotificationPopup");
  notification->Initialize("Saved");
  const auto message = driver.GetComponent<Platform::Text>("NotificationPopup/Message");
  EXPECT_GE(ContrastRatio(message->GetColor(), ColourBeneath(*message, kScreenColour)), 4.5);
}

}  // namespace
}  // namespace Kelvora::App::UI::Popups

/*
 * Drives the crop, upload, confirm, date picker, notification, loading and message popups through
 * their visible controls and checks what each hands back. Most tests follow one path: open the
 * popup, subscribe to its close event, initialize it, click a button and step a frame before
 * reading the result. The subscription has to be in place before the click, or the result is
 * missed. The close tests also check the shared list of current popups, which must be empty once
 * the popups are gone. The notification and loading tests depend on time, so they advance frames
 * and compare with the popup's own settings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/UI/Popups/ConfirmPopupScript.h"
#include "Kelvora.App/UI/Popups/DatePickerPopupScript.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/LoadingPopupScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/RawImage.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Media/Sprite.h"
#include "tests/Kelvora.App/UI/Popups/PopupTestSupport.h"

namespace Kelvora::App::UI::Popups {
namespace {

using Platform::Color32;
using Platform::Texture;
using ::testing::IsEmpty;

class GeneralPopups : public Testing::PopupTest {};

// Every pixel different: x and y in the channels.
std::shared_ptr<Texture> Gradient(int width, int height) {
  // Red and green hold the low parts of x and y, and blue holds both high parts. Pixel (300, 260)
  // becomes red 44, green 4 and blue 1 * 16 + 1 = 17. Colours stay unique up to 4096 pixels a
  // side; beyond that blue overflows and they repeat.
  auto texture = std::make_shared<Texture>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      texture->SetPixel(x, y,
                        Color32{static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y % 256),
                                static_cast<std::uint8_t>(x / 256 * 16 + y / 256), 255});
  return texture;
}

TEST_F(GeneralPopups, CropCutsTheFramedSquareInsideThePicture) {
  struct Case {
    const char* name;
    int width, height;
    float zoom, horizontal, vertical;
    CropBlock expected;
  };
  // The side is the shorter edge divided by the zoom, and the offset is the spare room times the
  // position. Zoom 2 on 400 by 300 gives 300 / 2 = 150, then (400 - 150) * 0.5 = 125 and (300 -
  // 150) * 0.5 = 75. In the last case the side is 66.67, cut to 66, and the offset is 500 - 66.67
  // = 433.33, cut to 433; taking the cut side first would give 434.
  const Case cases[] = {
      {"zoom 1, right and bottom", 400, 300, 1, 1, 0, {100, 0, 300, 300}},
      {"zoom 2, centred", 400, 300, 2, 0.5f, 0.5f, {125, 75, 150, 150}},
      {"square at zoom 1", 300, 300, 1, 0.7f, 0.3f, {0, 0, 300, 300}},
      {"zoom 0.5 crops as zoom 1", 400, 300, 0.5f, 1, 1, {100, 0, 300, 300}},
      {"tall picture, zoom 3, top", 200, 500, 3, 0, 1, {0, 433, 66, 66}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picture = Gradient(c.width, c.height);
    auto popup = Open<ImageCropPopupScript>("ImageCropPopup");
    std::shared_ptr<Texture> delivered;
    int raised = 0;
    auto token = popup->OnClose().Subscribe([&](const std::shared_ptr<Texture>& cropped) {
      delivered = cropped;
      ++raised;
    });
    popup->Initialize(picture);
    EXPECT_EQ(popup->Title(), "Crop Image");
    EXPECT_EQ(popup->CropArea()->Content()->GetComponent<Platform::RawImage>()->GetTexture(), picture);

    // The zoom is handed to the popup directly, not through the slider, so the case below 1
    // arrives as it is and the popup itself has to treat it as 1.
    popup->OnScaleChanged(c.zoom);
    popup->CropArea()->SetNormalizedPosition({c.horizontal, c.vertical});
    driver.Click("ImageCropPopup/Crop");
    driver.Step();
    // These are assertions that stop the test, because the lines after them dereference the
    // delivered picture and read pixels at the expected size.
    ASSERT_EQ(raised, 1);
    ASSERT_TRUE(delivered);
    ASSERT_EQ(delivered->Width(), c.expected.Width);
    ASSERT_EQ(delivered->Height(), c.expected.Height);
    const auto& e = c.expected;
    // The four corners and one inner point are compared with the source. As no two pixels of the
    // source are alike, a shift by one pixel, a flip or a scaled copy would show.
    for (const auto& [x, y] : {std::pair{0, 0},
                               {e.Width - 1, 0},
                               {0, e.Height - 1},
                               {e.Width - 1, e.Height - 1},
                               std::pair{e.Width / 2, e.Height / 3}})
      EXPECT_EQ(delivered->GetPixel(x, y), picture->GetPixel(e.X + x, e.Y + y)) << x << "," << y;
    // Closed, the popup is freed with its scroll view, whose viewport is its own rectangle.
    std::weak_ptr<Platform::ScrollRect> cropArea = popup->CropArea();
    // Drops the test's own reference, so after the next frame nothing should hold the popup. If
    // the scroll view and its viewport kept each other alive, the weak pointer would not expire.
    popup.reset();
    driver.Step();
    EXPECT_TRUE(cropArea.expired());
  }
}

TEST_F(GeneralPopups, CropZoomFollowsTheSliderAndKeepsThePositionWhenZoomingOut) {
  auto popup = Open<ImageCropPopupScript>("ImageCropPopup");
  popup->Initialize(Gradient(40, 30));
  const auto content = popup->CropArea()->Content();
  auto zoom = driver.GetComponent<Platform::Slider>("ImageCropPopup/Zoom");
  // Moving the slider is enough to scale the content; the popup's handler is not called here. The
  // scale is checked on different axes along the way, since all three follow the zoom.
  zoom->SetValue(2.5f);
  EXPECT_EQ(content->LocalScale().X, 2.5f);
  EXPECT_EQ(content->LocalScale().Z, 2.5f);
  // The position is set at the larger zoom and must read exactly the same after going from 2.5
  // down to 1.5, although the content then has less room to scroll.
  popup->CropArea()->SetNormalizedPosition({0.25f, 0.75f});
  zoom->SetValue(1.5f);
  EXPECT_EQ(content->LocalScale().Y, 1.5f);
  EXPECT_EQ(popup->CropArea()->HorizontalNormalizedPosition(), 0.25f);
  EXPECT_EQ(popup->CropArea()->VerticalNormalizedPosition(), 0.75f);

  auto other = Open<ImageCropPopupScript>("ImageCropPopup");
  EXPECT_THROW(
      {
        try {
          // The inner catch checks the parameter name and throws again, so that EXPECT_THROW still
          // sees the exception and can check its type.
          other->Initialize(nullptr);
        } catch (const Platform::ArgumentNullException& e) {
          EXPECT_EQ(e.ParamName(), "cropTexture");
          throw;
        }
      },
      Platform::ArgumentNullException);
}

TEST_F(GeneralPopups, ClosedWithoutConfirmingTheyDeliverTheUnconfirmedResult) {
  auto crop = Open<ImageCropPopupScript>("ImageCropPopup");
  auto upload = Open<UploadPopupScript>("UploadPopup");
  auto confirm = Open<ConfirmPopupScript>("ConfirmPopup");
  auto date = Open<DatePickerPopupScript>("DatePickerPopup");
  // All four subscriptions append to this one list, so it records the order of closing as well as
  // the values.
  std::vector<std::string> results;
  auto t1 = crop->OnClose().Subscribe([&](const auto& t) { results.push_back(t ? "picture" : "null"); });
  auto t2 = upload->OnClose().Subscribe([&](bool ok) { results.push_back(ok ? "true" : "false"); });
  auto t3 = confirm->OnClose().Subscribe([&](bool ok) { results.push_back(ok ? "true" : "false"); });
  // The date result is turned into text by its own ToString, which is why its failure reads
  // "False" while the plain bools are written as "false".
  auto t4 = date->OnClose().Subscribe([&](const auto& r) { results.push_back(r.ToString()); });
  crop->Initialize(Gradient(4, 4));
  upload->Initialize(Platform::Sprite::Create(Gradient(4, 4)));
  confirm->Initialize("Delete", "Delete it?");
  date->Initialize("Start", PickerKind::Date, Platform::DateTime(2026, 12, 25));
  // Each popup is clicked by its own path, as all four are open together. They are closed in the
  // order they were opened, which fixes the order of the results.
  for (auto popup : std::vector<std::shared_ptr<PopupBaseScript>>{crop, upload, confirm, date}) {
    driver.Click(popup->Path() + "/Close");
  }
  driver.Step();
  EXPECT_THAT(results, ::testing::ElementsAre("null", "false", "false", "False"));
  EXPECT_THAT(PopupBaseScript::CurrentPopups(), IsEmpty());
}

TEST_F(GeneralPopups, ConfirmedTheyDeliverTheirAnswer) {
  auto upload = Open<UploadPopupScript>("UploadPopup");
  auto sprite = Platform::Sprite::Create(Gradient(4, 4));
  upload->Initialize(sprite);
  EXPECT_EQ(upload->Title(), "Upload Image");
  EXPECT_EQ(upload->GetImage()->GetSprite(), sprite);
  // An optional tells an event that was never raised from one that delivered false. The same holds
  // for the two other answers in this test.
  std::optional<bool> uploaded;
  auto t1 = upload->OnClose().Subscribe([&](bool ok) { uploaded = ok; });
  driver.Click("UploadPopup/Confirm");
  driver.Step();
  EXPECT_EQ(uploaded, true);

  auto confirm = Open<ConfirmPopupScript>("ConfirmPopup");
  confirm->Initialize("Delete", "Delete it?");
  EXPECT_EQ(driver.ReadText("ConfirmPopup/Message"), "Delete it?");
  std::optional<bool> confirmed;
  auto t2 = confirm->OnClose().Subscribe([&](bool ok) { confirmed = ok; });
  driver.Click("ConfirmPopup/Confirm");
  driver.Step();
  EXPECT_EQ(confirmed, true);

  auto date = Open<DatePickerPopupScript>("DatePickerPopup");
  date->Initialize("Start", PickerKind::DateTime, Platform::DateTime(2026, 2, 10, 8, 15, 0));
  auto calendar = date->GetCalendar();
  EXPECT_EQ(calendar->SelectionMode(), Platform::CalendarSelectionMode::DateTime);
  EXPECT_EQ(calendar->ShownMonth(), 2);
  EXPECT_THROW(calendar->SelectDay(29), Platform::ArgumentOutOfRangeException);  // 2026 is no leap year
  calendar->SelectDay(28);
  // Day and time are picked separately and must both end up in the result: 10 February 08:15
  // becomes 28 February 17:45.
  calendar->SelectTime(17, 45);
  std::optional<DatePickerPopupScript::Result> picked;
  auto t3 = date->OnClose().Subscribe([&](const auto& r) { picked = r; });
  driver.Click("DatePickerPopup/Select");
  driver.Step();
  // The first half of the condition guards the second, and the assertion ends the test before
  // picked is dereferenced below.
  ASSERT_TRUE(picked && picked->success);
  EXPECT_EQ(picked->value, Platform::DateTime(2026, 2, 28, 17, 45, 0));
}

TEST_F(GeneralPopups, DatePickerInTimeModeKeepsTheDay) {
  auto date = Open<DatePickerPopupScript>("DatePickerPopup");
  date->Initialize("At", PickerKind::Time, Platform::DateTime(2026, 12, 25, 9, 0, 0));
  auto calendar = date->GetCalendar();
  EXPECT_EQ(calendar->SelectionMode(), Platform::CalendarSelectionMode::Time);
  calendar->SelectDay(1);  // not picked in this mode
  calendar->SelectTime(23, 59);
  // The ignored pick leaves the 25th in place, while the time moves from 09:00 to 23:59. SelectDay
  // in this mode neither throws nor changes the date.
  EXPECT_EQ(calendar->GetDateTime(), Platform::DateTime(2026, 12, 25, 23, 59, 0));
}

TEST_F(GeneralPopups, NotificationStaysOpaqueThenFadesLinearlyThenCloses) {
  auto popup = Open<NotificationPopupScript>("NotificationPopup");
  popup->Initialize("Saved");
  EXPECT_EQ(driver.ReadText("NotificationPopup/Message"), "Saved");
  auto group = driver.GetComponent<Platform::CanvasGroup>("NotificationPopup");
  // Both durations are read from the popup, so the test keeps working when they are changed. The
  // fade must be above zero because it is a divisor further down.
  const double delay = popup->FadeDelaySeconds();
  const double fade = popup->FadeSeconds();
  ASSERT_GT(fade, 0);

  double time = 0;
  // Stops before the step that would reach the delay, so each frame checked here lies wholly
  // within the opaque time and alpha must be exactly 1.
  while (time + driver.FrameSeconds() < delay) {
    driver.Step();
    time += driver.FrameSeconds();
    ASSERT_EQ(group->Alpha(), 1.0f) << time;
  }
  std::vector<float> alphas;
  // The cap of 1000 frames ends the loop if the popup never closes. The group pointer is held by
  // the test, so alpha can still be read after the step in which the popup goes away.
  while (popup->Exists() && alphas.size() < 1000) {
    driver.Step();
    alphas.push_back(group->Alpha());
  }
  EXPECT_FALSE(popup->Exists());
  EXPECT_THAT(PopupBaseScript::CurrentPopups(), IsEmpty());
  // One frame's share of the fade per frame, from opaque down to transparent.
  const double step = driver.FrameSeconds() / fade;
  ASSERT_GE(alphas.size(), 3u);
  int fading = 0;
  for (std::size_t i = 1; i < alphas.size(); ++i) {
    const double drop = alphas[i - 1] - alphas[i];
    // Frames without a drop are passed over, as the samples may begin while the popup is still
    // opaque. Each real drop must equal one frame's share, which is what makes the fade linear.
    if (drop > 0) {
      ++fading;
      EXPECT_NEAR(drop, step, 1e-4) << i;
    }
  }
  // A fade of 1 second at 0.02 seconds a frame would mean drops of 0.02 and 50 - 1 = 49 of them,
  // with one more or less allowed for where the frames fall. The last alpha would then have to be
  // below 0.04.
  EXPECT_NEAR(fading, std::round(fade / driver.FrameSeconds()) - 1, 1);
  EXPECT_LT(alphas.back(), 2 * step);
}

TEST_F(GeneralPopups, LoadingSpinsAndKeepsBackOffWhileOpen) {
  // Back is switched on first, so the false after opening must come from the popup, and the true
  // after closing shows that it was given back.
  screens->SetBackButtonAvailable(true);
  auto popup = Open<LoadingPopupScript>("LoadingPopup");
  EXPECT_FALSE(screens->BackButtonAvailable());
  auto spinner = driver.Get("LoadingPopup/Spinner")->GetComponent<Platform::Transform>();
  driver.AdvanceGameTime(1);
  // After one second the angle should equal the speed in degrees per second, within a fifteenth of
  // it; at 180 that is 12 degrees either way. The absolute value keeps the tolerance positive for
  // a spinner that turns the other way.
  EXPECT_NEAR(spinner->LocalEulerAngles().Z, popup->LoadImageSpinSpeed(), std::abs(popup->LoadImageSpinSpeed()) / 15);
  popup->Close();
  driver.Step();
  EXPECT_TRUE(screens->BackButtonAvailable());
}

TEST_F(GeneralPopups, MessageRunsItsCloseActionOnce) {
  auto popup = Open<MessagePopupScript>("MessagePopup");
  int runs = 0;
  popup->Initialize("Maintenance", "Please check back later.", [&] { ++runs; });
  EXPECT_EQ(driver.ReadText("MessagePopup/Title"), "Maintenance");
  EXPECT_EQ(driver.ReadText("MessagePopup/Message"), "Please check back later.");
  driver.Click("MessagePopup/Close");
  // A second close follows the click at once, before any frame has run. The action must still run
  // only once, and the three frames give a delayed second run time to show up.
  popup->Close();
  driver.Step(3);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace Kelvora::App::UI::Popups

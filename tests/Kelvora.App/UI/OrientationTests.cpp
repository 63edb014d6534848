/*
 * Checks how a screen's orientation settings reach the display and the layout, using a fake
 * display whose size, device position and orientation history the tests control. The fixture
 * builds a small screen tree and adds the handler last, because the handler applies its settings
 * as soon as it is added. The handler leaves a helper on the canvas, which reacts to later size
 * changes by adjusting the scaler's match value and the background's fitter. Tests change the
 * display first, then step a frame so that the layout passes the new size on. Background offsets
 * of 10 serve as a marker: whether they turn to zero tells if the layout code touched them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Kelvora.App/UI/OrientationHandlerScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/AspectRatioFitter.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/CanvasScaler.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Services/Fakes/FakeServices.h"
#include "Platform/Testing/EngineTest.h"

namespace AppTests {
namespace {

using namespace Platform;
using Kelvora::App::UI::OrientationHandlerScript;
using Kelvora::App::UI::OrientationSettings;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Helper = OrientationHandlerScript::OrientationHelper;

// Screen (the handler) / Canvas (rectangle, scaler matching 0.5) / Background (offsets 10).
class AppOrientation : public Testing::EngineTest {
 protected:
  // The canvas, scaler and background must all exist before the handler is added, since it looks
  // them up at that moment. Callers set the display size beforehand, because the canvas takes its
  // size from it here.
  std::shared_ptr<GameObject> Build(OrientationHandlerScript::Fields fields) {
    auto screen = GameObject::Create("Screen");
    canvas = GameObject::Create("Canvas", screen);
    canvasRect = canvas->AddComponent<RectTransform>();
    canvasRect->SetSizeDelta(
        {static_cast<float>(services.display->Width()), static_cast<float>(services.display->Height())});
    canvas->AddComponent<Canvas>();  // a root canvas: the layout pass sizes it to the display
    scaler = canvas->AddComponent<CanvasScaler>();
    // Halfway between 0 and 1, the two values the handler writes, so an untouched scaler can be
    // told from an adjusted one.
    scaler->SetMatchWidthOrHeight(0.5f);
    background = GameObject::Create("Background", canvas)->AddComponent<RectTransform>();
    SetBackgroundOffsets();
    screen->AddComponent<OrientationHandlerScript>(fields);
    return screen;
  }
  // Insets the background by 10 on each side. Any value other than zero would do, as long as a
  // reset to zero can be seen.
  void SetBackgroundOffsets() {
    background->SetOffsetMin({10, 10});
    background->SetOffsetMax({-10, -10});
  }
  // The display is turned: its size swaps, and the next frame's layout resizes the canvas.
  void Turn(int width, int height) {
    services.display->SetSize(width, height);
    driver.Step();
  }
  [[nodiscard]] bool OffsetsZero() const {
    return background->OffsetMin() == Vector2{0, 0} && background->OffsetMax() == Vector2{0, 0};
  }

  FakeServices services;
  std::shared_ptr<GameObject> canvas;
  std::shared_ptr<RectTransform> canvasRect;
  std::shared_ptr<CanvasScaler> scaler;
  std::shared_ptr<RectTransform> background;
};

TEST_F(AppOrientation, AppliesTheSettingsAndMatchesTheLayout) {
  using SO = ScreenOrientation;
  struct Case {
    const char* name;
    // The three values in order are full screen, landscape allowed and portrait allowed, so
    // {false, false, true} means portrait only.
    OrientationSettings settings;
    bool forcePortraitAspect;
    DeviceOrientation device;
    bool landscapeDisplay;
    // Orientations the handler requests immediately. The list is empty when both directions are
    // allowed or neither is, since nothing has to be forced then.
    std::vector<SO> historyAtOnce;
    std::vector<SO> historyAfterOneSecond;
    // In this table the fitter and the offsets are opposites: where the fitter is on, the offsets
    // of 10 stay, and where it is off, they are zeroed so that the background fills the canvas.
    bool fitterOn;
    float match;
    bool offsetsZeroed;
  };
  const Case cases[] = {
      {"portrait only, held in landscape",
       {false, false, true},
       false,
       DeviceOrientation::LandscapeLeft,
       true,
       {SO::Portrait},
       {SO::Portrait, SO::AutoRotation},
       false,
       0,
       true},
      {"portrait only, held upside down",
       {false, false, true},
       false,
       DeviceOrientation::PortraitUpsideDown,
       false,
       {SO::PortraitUpsideDown},
       {SO::PortraitUpsideDown, SO::AutoRotation},
       false,
       0,
       true},
      {"both allowed, lying flat", {true, true, true}, false, DeviceOrientation::FaceUp, false, {}, {}, false, 0, true},
      {"both allowed, unknown position",
       {false, true, true},
       true,
       DeviceOrientation::Unknown,
       true,
       {},
       {},
       true,
       1,
       false},
      {"landscape only with the portrait aspect",
       {false, true, false},
       true,
       DeviceOrientation::Portrait,
       false,
       {SO::LandscapeLeft},
       {SO::LandscapeLeft, SO::AutoRotation},
       true,
       1,
       false},
      {"landscape only, stretched",
       {false, true, false},
       false,
       DeviceOrientation::LandscapeRight,
       true,
       {SO::LandscapeRight},
       {SO::LandscapeRight, SO::AutoRotation},
       false,
       1,
       true},
      {"neither allowed", {false, false, false}, true, DeviceOrientation::Portrait, false, {}, {}, true, 0.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services.display->SetDeviceOrientation(c.device);
    services.display->SetSize(c.landscapeDisplay ? 1920 : 1080, c.landscapeDisplay ? 1080 : 1920);
    // The fake display's history keeps growing over the cases, so each case remembers its starting
    // length and compares only what was added after it.
    const auto before = services.display->OrientationHistory().size();
    auto history = [&] {
      const auto& all = services.display->OrientationHistory();
      return std::vector<SO>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    };
    auto screen = Build({c.settings, c.forcePortraitAspect, 16.0f / 9});

    // No frame has run since Build, so these checks also prove that the settings take effect while
    // the handler is being added. Both portrait directions follow the one portrait flag, and both
    // landscape directions the landscape flag.
    EXPECT_EQ(services.display->AutorotateToPortrait(), c.settings.autorotateToPortrait);
    EXPECT_EQ(services.display->AutorotateToPortraitUpsideDown(), c.settings.autorotateToPortrait);
    EXPECT_EQ(services.display->AutorotateToLandscapeLeft(), c.settings.autorotateToLandscape);
    EXPECT_EQ(services.display->AutorotateToLandscapeRight(), c.settings.autorotateToLandscape);
    EXPECT_EQ(services.display->FullScreen(), c.settings.fullScreen);
    EXPECT_THAT(history(), ElementsAreArray(c.historyAtOnce));
    auto helper = canvas->GetComponent<Helper>();
    ASSERT_NE(helper, nullptr);
    auto fitter = background->GetComponent<AspectRatioFitter>();
    ASSERT_EQ(helper->Fitter(), fitter);
    EXPECT_EQ(fitter->GetAspectMode(), AspectMode::FitInParent);
    EXPECT_FLOAT_EQ(fitter->AspectRatio(), 16.0f / 9);
    EXPECT_EQ(fitter->Enabled(), c.fitterOn);
    // The match is 0 for portrait and 1 for landscape. With one direction allowed, the setting
    // decides: landscape only gives 1 even on a 1080 by 1920 display. With both allowed, the
    // display's shape decides, and with neither the scaler keeps 0.5.
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), c.match);
    EXPECT_EQ(OffsetsZero(), c.offsetsZeroed);

    // Brackets the one-second delay: at 0.9 seconds the forced orientation still stands alone, and
    // at 1.1 seconds automatic rotation has been requested after it.
    driver.AdvanceGameTime(0.9);
    EXPECT_THAT(history(), ElementsAreArray(c.historyAtOnce));
    driver.AdvanceGameTime(0.2);
    EXPECT_THAT(history(), ElementsAreArray(c.historyAfterOneSecond));

    // Removes this case's tree and lets a frame pass, so its helper cannot react to the display
    // size of the next case.
    Destroy(screen);
    driver.Step();
  }
}

TEST_F(AppOrientation, TheHandlerRemovesItselfAndTheHelperStays) {
  auto screen = Build({{false, true, true}, false, 1});
  driver.Step();
  // The handler is only needed to apply the settings once and is gone after a frame, while the
  // helper must live on to follow later turns.
  EXPECT_EQ(screen->GetComponent<OrientationHandlerScript>(), nullptr);
  auto helper = canvas->GetComponent<Helper>();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->Scaler(), scaler);
  EXPECT_EQ(helper->BackgroundRect(), background);
  driver.AdvanceGameTime(2);
  EXPECT_TRUE(helper->Exists());
}

TEST_F(AppOrientation, TurningToLandscapeFlipsTheFitterOnlyForThePortraitAspect) {
  for (bool force : {true, false}) {
    SCOPED_TRACE(force ? "portrait aspect kept" : "stretched");
    services.display->SetSize(1080, 1920);
    auto screen = Build({{false, true, true}, force, 9.0f / 16});
    driver.Step();  // the first layout
    auto fitter = background->GetComponent<AspectRatioFitter>();
    EXPECT_FALSE(fitter->Enabled());
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), 0);
    // Starting in portrait has zeroed the offsets, so the marker of 10 is put back; without it the
    // next turn could not show whether they were left alone.
    SetBackgroundOffsets();

    Turn(1920, 1080);
    EXPECT_EQ(fitter->Enabled(), force);
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), 1);
    if (force) {
      // From the zeroed offsets the fitter shapes the background inside the landscape canvas.
      EXPECT_FLOAT_EQ(background->Height(), 1080);
      // At a height of 1080 and a ratio of 9 to 16 the width comes to 607.5, a portrait shape
      // centred in a canvas 1920 wide.
      EXPECT_NEAR(background->Width() / background->Height(), 9.0f / 16, 1e-3);
    } else {
      EXPECT_FALSE(OffsetsZero()) << "the fitter did not flip: the offsets stay";
    }

    // With the forced aspect, the fitter now drives the background's rectangle, so the marker is
    // only set when the fitter is off.
    if (!force) SetBackgroundOffsets();
    Turn(1080, 1920);
    EXPECT_FALSE(fitter->Enabled());
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), 0);
    EXPECT_EQ(OffsetsZero(), force) << "the offsets are reset exactly when the fitter flips";

    Destroy(screen);
    driver.Step();
  }
}

TEST_F(AppOrientation, WithoutAScalerTheSettingsStillApply) {
  services.display->SetDeviceOrientation(DeviceOrientation::LandscapeLeft);
  auto screen = GameObject::Create("Screen");
  // There is no canvas below this screen, so the search for a scaler fails. The handler warns but
  // still applies the display settings.
  auto handler =
      screen->AddComponent<OrientationHandlerScript>(OrientationHandlerScript::Fields{{false, false, true}, false, 1});
  EXPECT_TRUE(driver.Logged(LogKind::Warning, "Screen: no canvas scaler found"));
  EXPECT_FALSE(services.display->AutorotateToLandscapeLeft());
  driver.AdvanceGameTime(1.1);
  // Each test has its own fake display, so the full history can be compared here without a
  // starting length.
  EXPECT_THAT(services.display->OrientationHistory(),
              ElementsAre(ScreenOrientation::Portrait, ScreenOrientation::AutoRotation));
  // Unlike in the normal case, the handler is still there more than a second later.
  EXPECT_TRUE(handler->Exists());
}

}  // namespace
}  // namespace AppTests

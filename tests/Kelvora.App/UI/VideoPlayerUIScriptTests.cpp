/*
 * Drives the video player's widget tree through clicks, pointer moves and game time, against a
 * scripted video source that records the calls made to it. Start builds and initialises the
 * player, which loads nothing; the first press on the picture sets the address and prepares the
 * stream, and playback follows once that is done. From there the tests check the play symbol,
 * slider, time texts, fading bar and full-screen move against the state of the source. Start has
 * to come before PressPlay and before anything that reads the video or source fields.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Kelvora.App/UI/VideoPlayerTree.h"
#include "Kelvora.App/UI/VideoPlayerUIScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/CanvasScaler.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/Fakes/FakeServices.h"
#include "Platform/Testing/EngineTest.h"

namespace AppTests {
namespace {

using namespace Platform;
using Kelvora::App::UI::BuildVideoPlayerTree;
using Kelvora::App::UI::VideoPlayerUIScript;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* Url = "https://example.org/intro.mp4";

// Canvas (a scaler towards 1080 by 1920) / Video (the player's tree).
class AppVideoPlayer : public Testing::EngineTest {
 protected:
  // Both landscape directions start switched off, so the full-screen test can see the left one
  // allowed and then both off again. The two sprites are separate objects because the tests tell
  // play from pause by comparing pointers.
  void SetUp() override {
    services.display->SetAutorotateToLandscapeLeft(false);
    services.display->SetAutorotateToLandscapeRight(false);
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>()->SetSizeDelta({1080, 1920});
    canvas->AddComponent<Canvas>();
    auto scaler = canvas->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    playSprite = Sprite::Create(std::make_shared<Texture>(2, 2));
    pauseSprite = Sprite::Create(std::make_shared<Texture>(2, 2));
  }
  // Builds and initialises the player over a source scripted by `script`.
  void Start(FakeVideoSource::Script script = {}) {
    // Set before the player is built, so that the source created for it follows this script.
    services.videoScript = script;
    video = BuildVideoPlayerTree(canvas, pauseSprite);
    // The tree is given only the pause sprite, so the play sprite is put on the symbol here,
    // before Initialize.
    video->SceneFields().playButtonSymbol->SetSprite(playSprite);
    video->Initialize(Url, 640, 360);
    // The newest source is this player's. The pointer does not own it, and one test still uses it
    // after the canvas is destroyed.
    source = services.CreatedVideoSources().back();
  }
  // The first press, on the picture (the bar is hidden until the video is prepared).
  void PressPlay() {
    // Waits for playback, so it suits only scripts that prepare by themselves; tests that hold
    // preparation back click the picture directly.
    driver.Click("Canvas/Video/UI/Player");
    driver.RunUntil([&] { return source->IsPlaying(); });
  }
  [[nodiscard]] const VideoPlayerUIScript::Fields& F() const { return video->SceneFields(); }
  [[nodiscard]] float BarAlpha() const { return F().uiBar->Alpha(); }

  FakeServices services;
  std::shared_ptr<GameObject> canvas;
  std::shared_ptr<Sprite> playSprite, pauseSprite;
  std::shared_ptr<VideoPlayerUIScript> video;
  FakeVideoSource* source = nullptr;
};

TEST_F(AppVideoPlayer, DurationsAreWholeMinutesAndSeconds) {
  struct Case {
    double seconds;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Minutes are not carried into hours, so 3725 seconds is 62:05 and 6000 is 100:00. Fractions are
  // cut off, not rounded, and negative, infinite or NaN lengths read as zero.
  const Case cases[] = {{3725, "62:05"},  {65, "01:05"}, {0, "00:00"},   {59.9, "00:59"},
                        {6000, "100:00"}, {-1, "00:00"}, {inf, "00:00"}, {std::nan(""), "00:00"}};
  for (const auto& c : cases) EXPECT_EQ(VideoPlayerUIScript::GetDuration(c.seconds), c.text) << c.seconds;
}

TEST_F(AppVideoPlayer, InitializeSetsUpWithoutLoading) {
  Start();
  auto texture = F().player->TargetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 640);
  EXPECT_EQ(texture->Height(), 360);
  auto picture = driver.GetComponent<RawImage>("Canvas/Video/UI/Player");
  EXPECT_EQ(picture->GetTexture(), texture);
  // The picture is fully transparent until the first press turns it white, so the empty texture
  // does not show.
  EXPECT_EQ(picture->GetColor().A, 0);
  EXPECT_FALSE(driver.Get("Canvas/Video/UI/Loading")->ActiveSelf());
  EXPECT_FALSE(driver.Get("Canvas/Video/UI/Bar")->ActiveSelf());
  EXPECT_THAT(source->Calls(), IsEmpty());

  // The full-screen canvas already exists after Initialize, as a root of its own with the same
  // reference resolution as the fixture's canvas.
  auto fullscreen = driver.Get("FullscreenCanvas");
  EXPECT_EQ(video->FullscreenRect(), fullscreen->GetComponent<RectTransform>());
  EXPECT_EQ(fullscreen->GetComponent<Canvas>()->GetRenderMode(), RenderMode::ScreenSpaceOverlay);
  ASSERT_NE(fullscreen->GetComponent<CanvasScaler>(), nullptr);
  EXPECT_EQ(fullscreen->GetComponent<CanvasScaler>()->ReferenceResolution(), (Vector2{1080, 1920}));
  EXPECT_NE(fullscreen->GetComponent<GraphicRaycaster>(), nullptr);
}

TEST_F(AppVideoPlayer, TheFirstPressLoadsThenShowsTheLengthAndPlays) {
  FakeVideoSource::Script script;
  script.frameCount = 1950;  // 65 seconds
  // Holds the player in its loading state until CompletePrepare, so that state can be checked.
  script.prepareAutomatically = false;
  Start(script);
  driver.Click("Canvas/Video/UI/Player");
  EXPECT_TRUE(driver.Get("Canvas/Video/UI/Loading")->ActiveSelf());
  EXPECT_EQ(driver.GetComponent<RawImage>("Canvas/Video/UI/Player")->GetColor(), Color::White());
  // While loading, the picture takes no presses, so a second one cannot start another load.
  EXPECT_FALSE(driver.GetComponent<Button>("Canvas/Video/UI/Player")->Interactable());
  EXPECT_THAT(source->Calls(), ElementsAre(std::string("SetUrl ") + Url, "Prepare"));
  EXPECT_FALSE(source->IsPlaying());

  source->CompletePrepare();
  driver.Step();
  EXPECT_FALSE(driver.Get("Canvas/Video/UI/Loading")->ActiveSelf());
  EXPECT_TRUE(driver.Get("Canvas/Video/UI/Bar")->ActiveSelf());
  EXPECT_TRUE(driver.GetComponent<Button>("Canvas/Video/UI/Player")->Interactable());
  // 1950 frames at 30 per second are 65 seconds.
  EXPECT_EQ(driver.ReadText("Canvas/Video/UI/Bar/TotalTime"), "01:05");
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(F().playButtonSymbol->GetSprite(), pauseSprite);

  // The play button pauses, a click on the picture plays again.
  driver.Click("Canvas/Video/UI/Bar/Play");
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(F().playButtonSymbol->GetSprite(), playSprite);
  driver.Click("Canvas/Video/UI/Player");
  EXPECT_TRUE(source->IsPlaying());

  // The end stops it; the next press plays from the start.
  source->Advance(70);
  // 70 seconds is past the 65 second end; the player reacts to it within the next frame.
  driver.Step();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Calls().back(), "Stop");
  EXPECT_EQ(F().playButtonSymbol->GetSprite(), playSprite);
  driver.Click("Canvas/Video/UI/Bar/Play");
  source->CompletePrepare();  // a stopped stream is prepared again
  driver.Step();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->Frame(), 0);
}

TEST_F(AppVideoPlayer, TheSliderFollowsThePlayerAndSeeksOnlyWhenMovedByTheUser) {
  Start();  // 300 frames at 30 per second
  PressPlay();
  source->Advance(2);
  driver.Step();
  // Two seconds are frame 60 of 300, or 0.2. The player moved the slider itself here, and that
  // must not come back as a seek.
  EXPECT_FLOAT_EQ(F().progressBar->Value(), 0.2f);
  EXPECT_EQ(driver.ReadText("Canvas/Video/UI/Bar/CurrentTime"), "00:02");
  EXPECT_THAT(source->Calls(), Not(Contains(::testing::StartsWith("SetFrame"))));

  // A value set from outside counts as the user's: half of 300 is frame 150, which is 5 seconds
  // in, and the time text changes without waiting for a frame.
  F().progressBar->SetValue(0.5f);
  EXPECT_EQ(source->Calls().back(), "SetFrame 150");
  EXPECT_EQ(driver.ReadText("Canvas/Video/UI/Bar/CurrentTime"), "00:05");
}

TEST_F(AppVideoPlayer, AStreamOfUnknownLengthShowsZeroAndDoesNotSeek) {
  FakeVideoSource::Script script;
  // With no frame rate, frames cannot be turned into seconds, so the length stays zero, the slider
  // stays at its start and moving it asks for no seek.
  script.frameRate = 0;
  Start(script);
  PressPlay();
  EXPECT_EQ(driver.ReadText("Canvas/Video/UI/Bar/TotalTime"), "00:00");
  source->Advance(2);
  driver.Step();
  EXPECT_EQ(F().progressBar->Value(), 0);
  F().progressBar->SetValue(0.5f);
  EXPECT_THAT(source->Calls(), Not(Contains(::testing::StartsWith("SetFrame"))));
  EXPECT_EQ(driver.ReadText("Canvas/Video/UI/Bar/CurrentTime"), "00:00");
}

TEST_F(AppVideoPlayer, TheBarFadesOnFixedStepsAndReturnsWhenTouched) {
  Start();
  PressPlay();
  // The fade routine looks at the bar once a second while it was hidden: by one second after
  // Initialize it counts.
  driver.AdvanceGameTime(1);
  // From the start of the count the checks fall at 3.9, 4.5 and 5.1 seconds: before, during and
  // after the fade between 4 and 5.
  driver.AdvanceGameTime(3.9);
  EXPECT_EQ(BarAlpha(), 1) << "opaque for the first 4 seconds";
  driver.AdvanceGameTime(0.6);
  EXPECT_GT(BarAlpha(), 0);
  EXPECT_LT(BarAlpha(), 1);
  driver.AdvanceGameTime(0.6);
  EXPECT_EQ(BarAlpha(), 0) << "transparent after 5 seconds";

  driver.PointerEnter("Canvas/Video/UI/Bar");
  driver.Step(2);
  EXPECT_EQ(BarAlpha(), 1);
  // Six seconds would be enough to fade the bar if the pointer were not over it.
  driver.AdvanceGameTime(6);
  EXPECT_EQ(BarAlpha(), 1) << "stays while the pointer is over the bar";

  // Leaving starts the count again; a pause shows the bar at once.
  driver.PointerExit("Canvas/Video/UI/Bar");
  driver.AdvanceGameTime(6.5);
  EXPECT_EQ(BarAlpha(), 0);
  video->Pause();
  driver.Step(2);
  EXPECT_EQ(BarAlpha(), 1);
}

TEST_F(AppVideoPlayer, TwoFullScreenTogglesRestoreTheDisplayAndTheLayout) {
  Start();
  PressPlay();
  // The orientation taken as default has portrait on and both landscape directions off, as SetUp
  // left them; the second toggle has to bring it back.
  EXPECT_EQ(video->DefaultOrientation(), (Kelvora::App::UI::OrientationSettings{false, false, true}));
  driver.Click("Canvas/Video/UI/Bar/Fullscreen");
  EXPECT_TRUE(video->Fullscreen());
  EXPECT_EQ(F().uiRect->Owner()->Parent(), driver.Get("FullscreenCanvas"));
  EXPECT_TRUE(services.display->FullScreen());
  EXPECT_TRUE(services.display->AutorotateToLandscapeLeft());
  EXPECT_TRUE(services.display->AutorotateToPortrait());

  // The whole UI object now hangs under the full-screen canvas, so the same button has another
  // path.
  driver.Click("FullscreenCanvas/UI/Bar/Fullscreen");
  EXPECT_FALSE(video->Fullscreen());
  EXPECT_EQ(F().uiRect->Owner()->Parent(), video->Owner());
  EXPECT_FALSE(services.display->FullScreen());
  EXPECT_FALSE(services.display->AutorotateToLandscapeLeft());
  EXPECT_FALSE(services.display->AutorotateToLandscapeRight());
  EXPECT_TRUE(services.display->AutorotateToPortrait());
  EXPECT_NE(driver.Find("Canvas/Video/UI/Bar/Play"), nullptr);
}

TEST_F(AppVideoPlayer, AnErrorIsAWarningThatPausesAndTheControlsStayUsable) {
  Start();
  PressPlay();
  source->RaiseError("stream lost");
  driver.Step();
  EXPECT_TRUE(driver.Logged(LogKind::Warning, "VideoPlayer error: stream lost"));
  EXPECT_THAT(driver.LogMessages(LogKind::Error), IsEmpty());
  EXPECT_THAT(driver.LogMessages(LogKind::Exception), IsEmpty());
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(F().playButtonSymbol->GetSprite(), playSprite);

  // An error leaves the source paused, not stopped, so a press plays again at once.
  driver.Click("Canvas/Video/UI/Bar/Play");
  EXPECT_TRUE(source->IsPlaying());
}

// The fixture still shares ownership of the script, so its fields can be read after the canvas is
// destroyed.
TEST_F(AppVideoPlayer, AScreenDestroyedWhileLoadingHearsNothingMore) {
  FakeVideoSource::Script script;
  script.prepareAutomatically = false;
  Start(script);
  driver.Click("Canvas/Video/UI/Player");
  Destroy(canvas);
  // Lets the destruction take effect before the late completion arrives.
  driver.Step();
  source->CompletePrepare();
  driver.Step(2);
  EXPECT_FALSE(source->IsPlaying());
  // The default 300 frames would read 00:10 had the completion still been handled.
  EXPECT_EQ(F().totalTimeText->GetText(), "00:00");
  EXPECT_THAT(driver.LogMessages(LogKind::Exception), IsEmpty());
}

}  // namespace
}  // namespace AppTests

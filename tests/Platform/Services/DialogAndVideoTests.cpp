/*
 * Exercises the fake video source, the fake native dialogs and the service locator that hands such
 * fakes to the app. The video and dialog fakes post events and scripted answers to the main thread
 * queue, so those tests act, check that nothing has arrived yet, drain the queue and then check
 * the outcome. Dialogs and picks answered directly by the test complete at once, without a drain.
 * The locator test needs no queue and follows services from an empty locator through installation
 * to removal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Services/Fakes/FakeNativeDialogs.h"
#include "Platform/Services/Fakes/FakeServices.h"
#include "Platform/Services/Fakes/FakeVideoSource.h"
#include "Platform/Services/ServiceLocator.h"

using ::testing::ElementsAre;

namespace {

// With automatic set to false, preparation waits until the test calls CompletePrepare. An error
// makes preparation end in ErrorReceived instead of Prepared.
Platform::FakeVideoSource::Script VideoScript(std::uint64_t frames, double rate, bool automatic = true,
                                              std::optional<std::string> error = std::nullopt) {
  Platform::FakeVideoSource::Script script;
  script.frameCount = frames;
  script.frameRate = rate;
  script.prepareAutomatically = automatic;
  script.prepareError = std::move(error);
  return script;
}

void Drain() { Platform::MainThreadQueue::Instance().Drain(); }

// Makes the test thread the main thread, so the test decides when queued events run. Draining on
// both sides keeps callbacks queued by one test from running inside another.
class MainThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::MainThread::Record();
    Drain();
  }
  void TearDown() override { Drain(); }
};

// Records the events of a video source in order.
struct VideoEvents {
  // The handlers capture this, so the object must stay where it was built; a copy or move would
  // leave them writing to the old log.
  explicit VideoEvents(Platform::VideoSource& source)
      : prepared(source.Prepared().Subscribe([this] { log.push_back("Prepared"); })),
        ended(source.EndReached().Subscribe([this] { log.push_back("EndReached"); })),
        failed(source.ErrorReceived().Subscribe([this](const std::string& m) { log.push_back("Error " + m); })) {}
  // Declared before the subscriptions so that it exists before a handler can write to it and
  // outlives them on destruction.
  std::vector<std::string> log;
  Platform::Subscription prepared;
  Platform::Subscription ended;
  Platform::Subscription failed;
};

}  // namespace

using VideoSourceFake = MainThreadTest;

TEST_F(VideoSourceFake, PlayingAScriptedVideoRaisesPreparedThenEnd) {
  Platform::FakeVideoSource video(VideoScript(90, 30));
  VideoEvents events(video);
  video.SetUrl("https://example.org/intro.mp4");
  video.Play();  // not prepared yet: prepares first
  EXPECT_FALSE(video.IsPlaying());
  // The scripted frame count stays hidden until preparation is done, so callers cannot rely on it
  // right after Play.
  EXPECT_EQ(video.FrameCount(), 0u);
  Drain();
  ASSERT_THAT(events.log, ElementsAre("Prepared"));
  EXPECT_TRUE(video.IsPlaying());
  EXPECT_EQ(video.FrameCount(), 90u);
  EXPECT_DOUBLE_EQ(video.FrameRate(), 30.0);

  // 1.5 s at 30 frames per second is frame 45.
  video.Advance(1.5);
  EXPECT_EQ(video.Frame(), 45);
  EXPECT_DOUBLE_EQ(video.Time(), 1.5);
  // The video lasts 90 / 30 = 3 s, and 1.5 + 2.0 = 3.5 s runs past that. Playing stops within
  // Advance itself, before the queue is drained.
  video.Advance(2.0);
  EXPECT_FALSE(video.IsPlaying());
  Drain();
  EXPECT_THAT(events.log, ElementsAre("Prepared", "EndReached"));
  // The preparation that Play started on its own is not logged as a call, and neither is Advance.
  EXPECT_THAT(video.Calls(), ElementsAre("SetUrl https://example.org/intro.mp4", "Play"));
}

TEST_F(VideoSourceFake, SeekPauseStopAndAFailingStream) {
  Platform::FakeVideoSource video(VideoScript(100, 25, false));
  VideoEvents events(video);
  video.Prepare();
  Drain();
  EXPECT_THAT(events.log, ::testing::IsEmpty()) << "waits for CompletePrepare";
  video.CompletePrepare();
  Drain();
  // Preparing alone does not start playback; that takes a Play.
  EXPECT_TRUE(video.IsPrepared());
  EXPECT_FALSE(video.IsPlaying());
  // Seeking works while not playing, and the time follows the frame: 50 / 25 = 2.0 s.
  video.SetFrame(50);
  EXPECT_EQ(video.Frame(), 50);
  EXPECT_DOUBLE_EQ(video.Time(), 2.0);
  video.Play();
  video.Pause();
  video.Advance(1.0);
  EXPECT_EQ(video.Frame(), 50) << "a paused video does not move";
  // Unlike Pause, Stop rewinds to frame 0 and discards the preparation, so the video has to be
  // prepared again.
  video.Stop();
  EXPECT_EQ(video.Frame(), 0);
  EXPECT_FALSE(video.IsPrepared());

  Platform::FakeVideoSource broken(VideoScript(300, 30, true, "video decode failed"));
  VideoEvents brokenEvents(broken);
  // The pending Play must not take effect once preparation fails: the error is the only event,
  // with neither Prepared nor EndReached.
  broken.Play();
  Drain();
  EXPECT_THAT(brokenEvents.log, ElementsAre("Error video decode failed"));
  EXPECT_FALSE(broken.IsPlaying());
}

TEST_F(VideoSourceFake, EventsOfADestroyedSourceAreDropped) {
  auto video = std::make_unique<Platform::FakeVideoSource>();
  video->Prepare();
  // Destroyed before the queue is drained, so whatever Prepare posted must not touch the source
  // when it runs.
  video.reset();
  EXPECT_NO_FATAL_FAILURE(Drain());
}

using NativeDialogsFake = MainThreadTest;

TEST_F(NativeDialogsFake, DialogsAnswerByButtonDismissalOrScript) {
  Platform::FakeNativeDialogs dialogs;
  auto first = dialogs.ShowDialog("Delete", "Are you sure?", {"Yes", "No"});
  auto second = dialogs.ShowDialog("Leave", "Discard changes?", {"Yes", "No"});
  EXPECT_EQ(dialogs.PendingDialogs(), 2u);
  // A label the dialog does not offer throws and answers nothing: both dialogs are still open for
  // the calls below.
  EXPECT_THROW(dialogs.Press("Maybe"), Platform::InvalidOperationException);
  // Answers go to the oldest open dialog first, so Press completes "Delete" and Dismiss then
  // completes "Leave".
  dialogs.Press("Yes");
  dialogs.Dismiss();
  ASSERT_TRUE(first.IsCompleted());
  EXPECT_EQ(first.Result(), "Yes");
  ASSERT_TRUE(second.IsCompleted());
  // A dismissal yields no value, which keeps it distinct from pressing "No".
  EXPECT_EQ(second.Result(), std::nullopt);
  EXPECT_THROW(dialogs.Dismiss(), Platform::InvalidOperationException);

  dialogs.ScriptDialogAnswer("No");
  auto scripted = dialogs.ShowDialog("Again", "Sure?", {"Yes", "No"});
  EXPECT_FALSE(scripted.IsCompleted()) << "scripted answers come on the main thread";
  Drain();
  ASSERT_TRUE(scripted.IsCompleted());
  EXPECT_EQ(scripted.Result(), "No");
  // Answered and dismissed dialogs stay in the record, in the order shown.
  ASSERT_EQ(dialogs.Dialogs().size(), 3u);
  EXPECT_EQ(dialogs.Dialogs()[0].title, "Delete");
  EXPECT_THAT(dialogs.Dialogs()[0].actions, ElementsAre("Yes", "No"));
}

TEST_F(NativeDialogsFake, GalleryPicksYieldAPictureOrNothing) {
  Platform::FakeNativeDialogs dialogs;
  auto picture = std::make_shared<Platform::Texture>(4, 3);
  auto cancelled = dialogs.PickGalleryImage();
  // A null picture stands for the user backing out: the task completes normally with null and does
  // not throw.
  dialogs.CompletePick(nullptr);
  ASSERT_TRUE(cancelled.IsCompleted());
  EXPECT_EQ(cancelled.Result(), nullptr);

  dialogs.ScriptPick(picture);
  auto picked = dialogs.PickGalleryImage();
  Drain();
  ASSERT_TRUE(picked.IsCompleted());
  EXPECT_EQ(picked.Result(), picture);
  EXPECT_EQ(dialogs.PickCount(), 2);
  // Both picks are already answered, so there is nothing left to complete.
  EXPECT_THROW(dialogs.CompletePick(picture), Platform::InvalidOperationException);
}

TEST(ServiceLocator, ServesWhatWasInstalledAndRefusesWhatWasNot) {
  // The locator is process-wide, so services left by an earlier test would hide the failures
  // expected here.
  Platform::ServiceLocator::Clear();
  try {
    (void)Platform::ServiceLocator::GetRemoteSettings();
    FAIL() << "expected a failure";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "No RemoteSettings service is registered.");
  }
  EXPECT_THROW((void)Platform::ServiceLocator::CreateVideoSource(), Platform::InvalidOperationException);
  // Message receivers are the exception: they are available even with nothing installed.
  EXPECT_NE(Platform::ServiceLocator::GetMessageReceivers(), nullptr);
  {
    // Constructing the object installs its fakes in the locator, and leaving the scope removes
    // them again, as the last check shows.
    Platform::FakeServices services;
    services.videoScript.frameCount = 12;
    EXPECT_EQ(Platform::ServiceLocator::GetDisplay(), services.display);
    EXPECT_EQ(Platform::ServiceLocator::GetDataFolder()->Path(), services.dataFolder->Path());
    EXPECT_EQ(Platform::ServiceLocator::GetMessageReceivers(), services.messageReceivers);
    Platform::ServiceLocator::GetAppEnvironment()->OpenURL("tel:+15551234");
    EXPECT_THAT(services.appEnvironment->OpenedUrls(), ElementsAre("tel:+15551234"));
    auto video = Platform::ServiceLocator::CreateVideoSource();
    ASSERT_EQ(services.CreatedVideoSources().size(), 1u);
    // The list gives raw pointers to the sources handed out, so video has to stay alive while they
    // are read.
    EXPECT_EQ(services.CreatedVideoSources()[0], video.get());
    EXPECT_EQ(services.CreatedVideoSources()[0]->Calls().size(), 0u);
  }
  EXPECT_THROW((void)Platform::ServiceLocator::GetDisplay(), Platform::InvalidOperationException);
}

// FakeVideoSource: a video source that plays a scripted video of a given length.
//
//   Platform::FakeVideoSource::Script script;
//   script.frameCount = 90;                        // three seconds at 30 frames per second
//   Platform::FakeVideoSource video(script);
//   auto prepared = video.Prepared().Subscribe([&] { ... });
//   video.SetUrl("https://example.org/intro.mp4");
//   video.Play();                                  // not prepared yet: prepares, then plays
//   Platform::MainThreadQueue::Instance().Drain(); // Prepared is raised; the video plays
//   video.Advance(3.0);                            // three seconds of playing reach the end
//   Platform::MainThreadQueue::Instance().Drain(); // EndReached is raised
//
// Preparing answers by itself unless the script says otherwise (then CompletePrepare answers);
// a scripted prepareError turns the answer into ErrorReceived(prepareError). The events are
// posted to the MainThreadQueue, as a real source raises them on the main thread. Calls()
// lists what the player asked: "SetUrl <url>", "Prepare", "Play", "Pause", "Stop", "SetFrame <n>".
// Thread rule: main thread only; destroy it there (queued events of a destroyed fake are dropped).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Services/VideoSource.h"

namespace Platform {

class FakeVideoSource final : public VideoSource {
 public:
  struct Script {
    std::uint64_t frameCount = 300;
    double frameRate = 30.0;
    // When set, preparing fails with this message.
    std::optional<std::string> prepareError;
    // When false, preparing waits for CompletePrepare.
    bool prepareAutomatically = true;
  };

  FakeVideoSource() : FakeVideoSource(Script{}) {}
  explicit FakeVideoSource(Script script) : script_(std::move(script)) {}

  [[nodiscard]] const std::string& Url() const override { return url_; }
  void SetUrl(std::string url) override;
  [[nodiscard]] std::shared_ptr<Texture> TargetTexture() const override { return target_; }
  void SetTargetTexture(std::shared_ptr<Texture> texture) override { target_ = std::move(texture); }
  void Prepare() override;
  [[nodiscard]] bool IsPrepared() const override { return prepared_; }
  [[nodiscard]] bool IsPlaying() const override { return playing_; }
  void Play() override;
  void Pause() override;
  void Stop() override;
  [[nodiscard]] std::int64_t Frame() const override;
  void SetFrame(std::int64_t frame) override;
  [[nodiscard]] std::uint64_t FrameCount() const override { return prepared_ ? script_.frameCount : 0; }
  [[nodiscard]] double FrameRate() const override { return prepared_ ? script_.frameRate : 0.0; }
  [[nodiscard]] double Time() const override { return position_; }

  // --- for tests ---
  // Answers a preparation that waits (prepareAutomatically false).
  void CompletePrepare();
  // Plays on for `seconds` when playing; reaching the last frame stops playing and raises EndReached.
  void Advance(double seconds);
  // Raises ErrorReceived(message), as a failing stream would.
  void RaiseError(std::string message);
  [[nodiscard]] const std::vector<std::string>& Calls() const { return calls_; }
  [[nodiscard]] bool IsPreparing() const { return preparing_; }

 private:
  void Post(std::function<void()> job);
  void FinishPrepare();
  [[nodiscard]] double Duration() const {
    return script_.frameRate > 0 ? static_cast<double>(script_.frameCount) / script_.frameRate : 0.0;
  }

  Script script_;
  std::string url_;
  std::shared_ptr<Texture> target_;
  bool preparing_ = false;
  bool prepared_ = false;
  bool playing_ = false;
  bool playWhenPrepared_ = false;
  double position_ = 0.0;
  std::vector<std::string> calls_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Platform

// VideoPlayer: the component that plays a video into a texture, over a VideoSource (the
// platform's decoder, or a scripted fake in tests).
//
//   auto player = go->AddComponent<VideoPlayer>();            // source from the ServiceLocator
//   auto player = go->AddComponent<VideoPlayer>(std::move(fakeSource));   // tests
//   player->SetTargetTexture(std::make_shared<Texture>(640, 360));
//   Subscription ready = player->PrepareCompleted().Subscribe([&] { player->Play(); });
//   Subscription end = player->LoopPointReached().Subscribe([&] { player->Stop(); });
//   Subscription failed = player->ErrorReceived().Subscribe([](const std::string& m) { ... });
//   player->SetUrl(address);
//   player->Prepare();
//
// The source's events are passed on while the component exists (on the main thread, where the
// source raises them); destroying the component stops the video and passes nothing more.
// Without a source given, the first use takes one from ServiceLocator::CreateVideoSource.
// Thread rule: main thread only. Ownership: the component owns its source; it cannot be copied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Services/VideoSource.h"

namespace Platform {

class VideoPlayer final : public Component {
 public:
  VideoPlayer() = default;
  explicit VideoPlayer(std::unique_ptr<VideoSource> source);

  [[nodiscard]] VideoSource& Source();

  [[nodiscard]] std::string Url() { return Source().Url(); }
  void SetUrl(std::string url) { Source().SetUrl(std::move(url)); }
  [[nodiscard]] std::shared_ptr<Texture> TargetTexture() { return Source().TargetTexture(); }
  void SetTargetTexture(std::shared_ptr<Texture> texture) { Source().SetTargetTexture(std::move(texture)); }
  void Prepare() { Source().Prepare(); }
  [[nodiscard]] bool IsPrepared() { return Source().IsPrepared(); }
  [[nodiscard]] bool IsPlaying() { return Source().IsPlaying(); }
  void Play() { Source().Play(); }
  void Pause() { Source().Pause(); }
  void Stop() { Source().Stop(); }
  [[nodiscard]] std::int64_t Frame() { return Source().Frame(); }
  void SetFrame(std::int64_t frame) { Source().SetFrame(frame); }
  [[nodiscard]] std::uint64_t FrameCount() { return Source().FrameCount(); }
  [[nodiscard]] double FrameRate() { return Source().FrameRate(); }
  [[nodiscard]] double Time() { return Source().Time(); }

  [[nodiscard]] Event<>& PrepareCompleted() noexcept { return prepareCompleted_; }
  [[nodiscard]] Event<>& LoopPointReached() noexcept { return loopPointReached_; }
  [[nodiscard]] Event<const std::string&>& ErrorReceived() noexcept { return errorReceived_; }

 protected:
  void OnDestroy() override;

 private:
  void Bind();

  std::unique_ptr<VideoSource> source_;
  Subscription preparedToken_;
  Subscription endToken_;
  Subscription errorToken_;
  Event<> prepareCompleted_;
  Event<> loopPointReached_;
  Event<const std::string&> errorReceived_;
};

}  // namespace Platform

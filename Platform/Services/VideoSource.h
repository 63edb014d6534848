// VideoSource: plays a video from an address into a target texture. The video player
// component is a thin layer over it.
//
//   source->SetTargetTexture(std::make_shared<Platform::Texture>(640, 360));
//   auto prepared = source->Prepared().Subscribe([&] { total = source->FrameCount() / source->FrameRate();
//   source->Play(); }); auto ended = source->EndReached().Subscribe([&] { source->Stop(); }); auto failed =
//   source->ErrorReceived().Subscribe([](const std::string& message) { ... });
//   source->SetUrl("https://example.org/intro.mp4");
//   source->Prepare();
//
// States: not prepared -> preparing -> prepared (playing or paused). Play on a source that is
// not prepared prepares it first and plays once prepared. Stop rewinds to frame 0 and drops
// the preparation. The events are raised on the main thread.
// Thread rule: main thread only. Ownership: owned by its player component.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Core/Event.h"
#include "Platform/Media/Texture.h"

namespace Platform {

class VideoSource {
 public:
  virtual ~VideoSource() = default;

  [[nodiscard]] virtual const std::string& Url() const = 0;
  virtual void SetUrl(std::string url) = 0;
  [[nodiscard]] virtual std::shared_ptr<Texture> TargetTexture() const = 0;
  virtual void SetTargetTexture(std::shared_ptr<Texture> texture) = 0;

  // Starts opening the address; Prepared or ErrorReceived follows.
  virtual void Prepare() = 0;
  [[nodiscard]] virtual bool IsPrepared() const = 0;
  [[nodiscard]] virtual bool IsPlaying() const = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;

  // The frame shown, from 0; setting it seeks.
  [[nodiscard]] virtual std::int64_t Frame() const = 0;
  virtual void SetFrame(std::int64_t frame) = 0;
  // 0 until prepared.
  [[nodiscard]] virtual std::uint64_t FrameCount() const = 0;
  // Frames per second; 0 until prepared.
  [[nodiscard]] virtual double FrameRate() const = 0;
  // The playing position in seconds.
  [[nodiscard]] virtual double Time() const = 0;

  [[nodiscard]] Event<>& Prepared() { return preparedEvent_; }
  [[nodiscard]] Event<>& EndReached() { return endReachedEvent_; }
  // (message)
  [[nodiscard]] Event<const std::string&>& ErrorReceived() { return errorReceivedEvent_; }

 protected:
  Event<> preparedEvent_;
  Event<> endReachedEvent_;
  Event<const std::string&> errorReceivedEvent_;
};

}  // namespace Platform

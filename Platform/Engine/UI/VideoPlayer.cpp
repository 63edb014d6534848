/*
 * Relays a video source's events to the component's own events, creating the source on first use
 * when none was passed in. Both ways of getting a source end in Bind, which needs source_ set.
 * OnDestroy drops the subscriptions and stops the source.
 */
#include "Platform/Engine/UI/VideoPlayer.h"

#include "Platform/Core/Exceptions.h"
#include "Platform/Services/ServiceLocator.h"

namespace Platform {

VideoPlayer::VideoPlayer(std::unique_ptr<VideoSource> source) : source_(std::move(source)) {
  if (!source_) throw ArgumentNullException("source");
  Bind();
}

VideoSource& VideoPlayer::Source() {
  if (!source_) {
    source_ = ServiceLocator::CreateVideoSource();
    if (!source_) throw InvalidOperationException("The video source factory made no source.");
    Bind();
  }
  return *source_;
}

void VideoPlayer::Bind() {
  // The tokens are members, so the handlers never outlive this component.
  preparedToken_ = source_->Prepared().Subscribe([this] {
    if (Exists()) prepareCompleted_.Raise();
  });
  endToken_ = source_->EndReached().Subscribe([this] {
    if (Exists()) loopPointReached_.Raise();
  });
  errorToken_ = source_->ErrorReceived().Subscribe([this](const std::string& message) {
    if (Exists()) errorReceived_.Raise(message);
  });
}

void VideoPlayer::OnDestroy() {
  // Unsubscribing comes first, so nothing the source raises during Stop is passed on.
  preparedToken_.Reset();
  endToken_.Reset();
  errorToken_.Reset();
  if (source_) source_->Stop();
}

}  // namespace Platform

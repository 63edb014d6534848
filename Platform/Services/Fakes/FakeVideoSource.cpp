/*
 * Models a video as three flags (preparing, prepared, playing) and a position in seconds. Prepare
 * or Play starts a preparation, FinishPrepare settles it from a queued job, and Advance moves the
 * position by elapsed time. Events are raised from those queued jobs, so a subscriber hears them
 * during a drain and not inside the call that caused them.
 */
#include "Platform/Services/Fakes/FakeVideoSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/Async/MainThreadQueue.h"

namespace Platform {

// The jobs capture a bare this. The weak pointer expires together with the fake, so a job that is
// still queued then does nothing.
void FakeVideoSource::Post(std::function<void()> job) {
  std::weak_ptr<int> alive = alive_;
  MainThreadQueue::Instance().Post([alive, job = std::move(job)] {
    if (!alive.expired()) job();
  });
}

void FakeVideoSource::SetUrl(std::string url) {
  calls_.push_back("SetUrl " + url);
  url_ = std::move(url);
  prepared_ = false;
  playing_ = false;
  position_ = 0.0;
}

void FakeVideoSource::Prepare() {
  calls_.push_back("Prepare");
  if (prepared_ || preparing_) return;
  preparing_ = true;
  if (script_.prepareAutomatically) Post([this] { FinishPrepare(); });
}

void FakeVideoSource::CompletePrepare() {
  if (preparing_) Post([this] { FinishPrepare(); });
}

void FakeVideoSource::FinishPrepare() {
  if (!preparing_) return;  // stopped meanwhile
  preparing_ = false;
  if (script_.prepareError) {
    // A failed preparation also drops the remembered Play, so a later successful Prepare does not
    // start playing by itself.
    playWhenPrepared_ = false;
    errorReceivedEvent_.Raise(*script_.prepareError);
    return;
  }
  prepared_ = true;
  // Set before the event is raised, so a Prepared subscriber already sees IsPlaying as true after
  // an early Play.
  if (std::exchange(playWhenPrepared_, false)) playing_ = true;
  preparedEvent_.Raise();
}

void FakeVideoSource::Play() {
  calls_.push_back("Play");
  if (prepared_) {
    playing_ = true;
    return;
  }
  playWhenPrepared_ = true;
  if (!preparing_) {
    preparing_ = true;
    if (script_.prepareAutomatically) Post([this] { FinishPrepare(); });
  }
}

void FakeVideoSource::Pause() {
  calls_.push_back("Pause");
  playing_ = false;
  playWhenPrepared_ = false;
}

void FakeVideoSource::Stop() {
  calls_.push_back("Stop");
  playing_ = false;
  playWhenPrepared_ = false;
  preparing_ = false;
  prepared_ = false;
  position_ = 0.0;
}

std::int64_t FakeVideoSource::Frame() const {
  if (!prepared_ || script_.frameCount == 0) return 0;
  // The small addend keeps a frame stored by SetFrame from reading back one lower when the
  // division and multiplication round down.
  const auto frame = static_cast<std::int64_t>(std::floor(position_ * script_.frameRate + 1e-9));
  // At the end of a 90-frame script at 30 frames per second the position is 3.0, which gives 90;
  // the last valid index is 89.
  return std::min(frame, static_cast<std::int64_t>(script_.frameCount) - 1);
}

void FakeVideoSource::SetFrame(std::int64_t frame) {
  calls_.push_back("SetFrame " + std::to_string(frame));
  if (!prepared_ || script_.frameCount == 0 || script_.frameRate <= 0) return;
  frame = std::clamp<std::int64_t>(frame, 0, static_cast<std::int64_t>(script_.frameCount) - 1);
  position_ = static_cast<double>(frame) / script_.frameRate;
}

void FakeVideoSource::Advance(double seconds) {
  if (!playing_ || seconds <= 0) return;
  position_ += seconds;
  if (position_ >= Duration()) {
    position_ = Duration();
    // With playing off, further Advance calls return early, so the end is announced once per run.
    playing_ = false;
    Post([this] { endReachedEvent_.Raise(); });
  }
}

void FakeVideoSource::RaiseError(std::string message) {
  Post([this, message = std::move(message)] { errorReceivedEvent_.Raise(message); });
}

}  // namespace Platform

/*
 * Adds up frame time while running; reaching the total leads to Finish, which notifies the
 * handlers.
 */
#include "TovixTools.Widgets/Timer.h"

#include "Platform/Engine/Time.h"

namespace TovixTools::Widgets {

void Timer::Update() {
  if (!isRunning_) return;
  elapsedSeconds_ += static_cast<float>(Platform::Time::DeltaTime());
  if (elapsedSeconds_ >= totalSeconds_) Finish();
}

void Timer::Start() {
  isRunning_ = true;
  elapsedSeconds_ = 0;
}

void Timer::Stop() { isRunning_ = false; }

void Timer::Finish() {
  // Cleared before the handlers run, so one that calls Start leaves the timer running.
  isRunning_ = false;
  finished_.Invoke();
}

void Timer::Register(SafeEvent::Function handler) { finished_.Add(std::move(handler)); }

}  // namespace TovixTools::Widgets

// Timer: a countdown in seconds of game time that its owner advances once per frame, with
// handlers called when it runs out.
//
//   Timer bubble(6);                         // counts as run out until started
//   bubble.Register(owner, [] { Fade(); });
//   bubble.Start();                          // from 0
//   void Update() override { bubble.Update(); }
//
// Finish stops the timer before calling the handlers, so they run once per run; Start on a
// running timer counts again from 0.
// Thread rule: main thread only. Ownership: owned by its owner (a member); handlers as SafeEvent.
#pragma once

#include <memory>

#include "TovixTools.Widgets/SafeEvent.h"

namespace TovixTools::Widgets {

class Timer {
 public:
  explicit Timer(float seconds) : totalSeconds_(seconds), elapsedSeconds_(seconds) {}
  virtual ~Timer() = default;

  // Adds this frame's game time when running; finishes once the total is reached.
  virtual void Update();
  virtual void Start();
  virtual void Stop();
  virtual void Finish();
  virtual void Register(SafeEvent::Function handler);
  template <typename Owner>
  void Register(const std::shared_ptr<Owner>& owner, SafeEvent::Function handler) {
    finished_.Add(owner, std::move(handler));
  }

  [[nodiscard]] bool IsRunning() const noexcept { return isRunning_; }
  void SetIsRunning(bool running) noexcept { isRunning_ = running; }
  [[nodiscard]] float TotalSeconds() const noexcept { return totalSeconds_; }
  void SetTotalSeconds(float seconds) noexcept { totalSeconds_ = seconds; }
  [[nodiscard]] float ElapsedSeconds() const noexcept { return elapsedSeconds_; }
  void SetElapsedSeconds(float seconds) noexcept { elapsedSeconds_ = seconds; }
  [[nodiscard]] float RemainingSeconds() const noexcept { return totalSeconds_ - elapsedSeconds_; }
  [[nodiscard]] SafeEvent& Finished() noexcept { return finished_; }

 private:
  SafeEvent finished_;
  bool isRunning_ = false;
  float totalSeconds_;
  float elapsedSeconds_;
};

}  // namespace TovixTools::Widgets

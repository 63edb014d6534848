// Engine: the headless frame loop and the world it runs.
//
//   auto& engine = Engine::Instance();        // first use records the main thread
//   engine.Tick(1.0 / 30);                    // one frame of 1/30 real seconds
//   engine.Run(30, [] { return quit; });      // the app's loop at 30 frames per second
//   Engine::Reset();                          // tests: destroy everything, fresh clocks
//
// One frame (Tick): advance clocks, latch input, drain the main-thread queue, fixed steps,
// start new components, update, resume routines, late update, the layout pass (see Layout),
// end-of-frame destroys, scene loading, deliver queued log messages. What one callback or routine throws is logged as
// an exception with the object's path, and the frame goes on.
//
// Thread rule: main thread only (the thread that first used the engine, or called Reset).
// Ownership: a process-wide instance; Reset replaces the world, registries and clocks.
#pragma once

#include <cstdint>
#include <functional>

namespace Platform {

class Engine final {
 public:
  [[nodiscard]] static Engine& Instance();
  // Destroys every object (with their OnDisable / OnDestroy), stops all routines, forgets the
  // registered scenes and templates, resets clocks and input, drops queued log messages, and
  // records the calling thread as the main thread.
  static void Reset();

  // Runs one frame lasting realDeltaSeconds of real time. Throws ArgumentOutOfRangeException
  // for a negative or non-finite duration, InvalidOperationException when called from inside a
  // frame.
  void Tick(double realDeltaSeconds);
  // Ticks at framesPerSecond with measured real durations until stop() answers true.
  void Run(int framesPerSecond, const std::function<bool()>& stop);

  // Nothing waits to happen in the next frame without time passing: no pending start, destroy,
  // scene load, queued log message, and no routine whose wait is already over (waits on time
  // count as not due).
  [[nodiscard]] bool IsIdle() const;
  [[nodiscard]] bool InFrame() const;

 private:
  Engine() = default;
};

}  // namespace Platform

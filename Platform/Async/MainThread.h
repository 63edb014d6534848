// MainThread: the recorded main thread and the check of operations that must run there.
//
//   Platform::MainThread::Record();                       // once, at start, on the thread that runs the UI
//   Platform::MainThread::Check("LoadScreen");            // throws off the main thread
//
// Record also makes the MainThreadQueue the calling thread's captured context, so awaits made there
// resume on the main thread when the queue is drained.
// Thread rule: IsCurrent and Check from any thread; Record on the thread being recorded.
#pragma once

#include <string_view>

namespace Platform {

struct MainThread final {
  static void Record();
  [[nodiscard]] static bool IsCurrent() noexcept;
  // Throws InvalidOperationException "{0} can only be called from the main thread." off the main thread
  // (and when none is recorded).
  static void Check(std::string_view operation);
};

}  // namespace Platform

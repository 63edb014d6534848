/*
 * Runs a queued job once, by resuming its coroutine or calling its function.
 */
#include "Platform/Async/internal/Job.h"

#include <exception>

#include "Platform/Async/UnhandledFailures.h"

namespace Platform::internal {

void Job::Run() noexcept {
  if (coroutine_) {
    // Cleared before resuming, so Drop cannot destroy a frame that has already been resumed.
    std::exchange(coroutine_, {}).resume();
    return;
  }
  if (!work_) return;
  try {
    auto work = std::move(work_);
    work();
  } catch (...) {
    UnhandledFailures::Report(std::current_exception());
  }
}

}  // namespace Platform::internal

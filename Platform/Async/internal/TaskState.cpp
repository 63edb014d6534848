/*
 * Registers, delivers and drops the continuations waiting on a task. Await and OnCompleted add to
 * the list under the mutex, and completing or abandoning swaps the whole list out under that
 * mutex, so no continuation is both delivered and dropped. Callbacks run and abandoned frames are
 * destroyed after the lock is released, since either may reach other task states or this one.
 */
#include "Platform/Async/internal/TaskState.h"

#include "Platform/Async/UnhandledFailures.h"

namespace Platform::internal {

TaskStateBase::~TaskStateBase() {
  // Frames still waiting here can never resume.
  for (auto& c : continuations_) {
    if (c.coroutine) c.coroutine.destroy();
  }
  if (error_ && !observed_.load(std::memory_order_relaxed)) UnhandledFailures::Report(error_);
}

bool TaskStateBase::Await(std::coroutine_handle<> coroutine, Executor& executor) {
  std::lock_guard lock(mutex_);
  // The task may complete between the awaiter's own check and this call. Testing again under the
  // lock means that completion either sees the new entry or is seen here.
  if (completed_.load(std::memory_order_relaxed)) return false;
  continuations_.push_back(Continuation{coroutine, &executor, {}});
  return true;
}

void TaskStateBase::OnCompleted(std::function<void()> callback) {
  {
    std::lock_guard lock(mutex_);
    if (!completed_.load(std::memory_order_relaxed)) {
      if (!abandoned_) continuations_.push_back(Continuation{{}, nullptr, std::move(callback)});
      return;
    }
  }
  callback();
}

void TaskStateBase::Abandon() noexcept {
  std::vector<Continuation> continuations;
  {
    std::lock_guard lock(mutex_);
    if (completed_.load(std::memory_order_relaxed) || abandoned_) return;
    abandoned_ = true;
    continuations.swap(continuations_);
  }
  for (auto& c : continuations) {
    if (c.coroutine) c.coroutine.destroy();
  }
}

void TaskStateBase::Dispatch(std::vector<Continuation>& continuations) noexcept {
  for (auto& c : continuations) {
    if (c.coroutine) {
      c.executor->PostResume(c.coroutine);
    } else {
      try {
        c.callback();
      } catch (...) {
        UnhandledFailures::Report(std::current_exception());
      }
    }
  }
}

}  // namespace Platform::internal

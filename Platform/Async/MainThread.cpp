/*
 * Remembers one thread's id and compares callers against it; Record also routes that thread's
 * awaits to the MainThreadQueue.
 */
#include "Platform/Async/MainThread.h"

#include <atomic>
#include <thread>

#include "Platform/Async/Executor.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Platform {

namespace {
std::atomic<std::thread::id> mainThreadId{};
}

void MainThread::Record() {
  mainThreadId.store(std::this_thread::get_id(), std::memory_order_release);
  SetCurrentContext(&MainThreadQueue::Instance());
}

bool MainThread::IsCurrent() noexcept {
  // A default id stands for no thread, so before Record the answer is false everywhere.
  auto id = mainThreadId.load(std::memory_order_acquire);
  return id != std::thread::id() && id == std::this_thread::get_id();
}

void MainThread::Check(std::string_view operation) {
  if (!IsCurrent()) throw InvalidOperationException(Format("{0} can only be called from the main thread.", operation));
}

}  // namespace Platform

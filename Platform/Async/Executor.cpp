/*
 * Keeps one context pointer per thread and falls back to the pool for awaits where it is null.
 */
#include "Platform/Async/Executor.h"

#include "Platform/Async/ThreadPool.h"

namespace Platform {

namespace {
// Starts null on every new thread.
thread_local Executor* currentContext = nullptr;
}

Executor* CurrentContext() noexcept { return currentContext; }

void SetCurrentContext(Executor* context) noexcept { currentContext = context; }

Executor& internal::AwaitContext() noexcept {
  Executor* context = currentContext;
  return context ? *context : ThreadPool::Instance();
}

}  // namespace Platform

// UnhandledFailures: the one sink for failures nobody observed.
//
//   Platform::Subscription token = Platform::UnhandledFailures::Subscribe([](std::exception_ptr e) {
//     log.Error(Platform::DescribeException(e));
//   });
//
// Reported here: a task whose last handle goes away holding a failure nobody awaited or read (exactly once),
// a fire-and-forget task (Forget) that fails, and work posted to an executor that throws.
// With no subscriber the failure's kind and text are written to stderr, so nothing fails silently.
// Thread rule: Report may run on any thread (often a pool worker); handlers run on the reporting thread.
// What a handler throws is written to stderr and swallowed.
#pragma once

#include <exception>
#include <functional>

#include "Platform/Core/Event.h"

namespace Platform {

struct UnhandledFailures final {
  [[nodiscard]] static Subscription Subscribe(std::function<void(std::exception_ptr)> handler);
  static void Report(std::exception_ptr failure) noexcept;
};

}  // namespace Platform

// Job: one unit of queued work for an executor: a function or a coroutine to resume.
// A job destroyed without being run destroys its coroutine frame, so dropped work never leaks.
// Move-only; not thread-safe (each job is owned by one queue, then by the thread running it).
#pragma once

#include <coroutine>
#include <functional>
#include <utility>

namespace Platform::internal {

class Job final {
 public:
  Job() = default;
  explicit Job(std::function<void()> work) : work_(std::move(work)) {}
  explicit Job(std::coroutine_handle<> coroutine) : coroutine_(coroutine) {}
  Job(Job&& other) noexcept : work_(std::move(other.work_)), coroutine_(std::exchange(other.coroutine_, {})) {}
  Job& operator=(Job&& other) noexcept {
    if (this != &other) {
      Drop();
      work_ = std::move(other.work_);
      coroutine_ = std::exchange(other.coroutine_, {});
    }
    return *this;
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  ~Job() { Drop(); }

  // Runs the work once; a throwing function reports to the unhandled-failure sink.
  void Run() noexcept;

 private:
  void Drop() noexcept {
    if (coroutine_) std::exchange(coroutine_, {}).destroy();
  }

  std::function<void()> work_;
  std::coroutine_handle<> coroutine_;
};

}  // namespace Platform::internal

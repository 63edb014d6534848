// Executor: where posted work and resumed continuations run, and the calling thread's captured context.
//
//   Platform::Executor* context = Platform::CurrentContext();   // nullptr: awaits resume on the pool
//   { Platform::ScopedContext scope(&myQueue); ... }             // awaits started here resume on myQueue
//
// Thread rule: Post and PostResume may be called from any thread. The current context is per thread:
// the main thread's is the MainThreadQueue (set by MainThread::Record), each pool worker's is its pool.
// Ownership: executors are not owned by the threads that name them as context; they must outlive them.
#pragma once

#include <coroutine>
#include <functional>

namespace Platform {

class Executor {
 public:
  Executor() = default;
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;
  virtual ~Executor() = default;

  // Queues work to run later on this executor; what it throws goes to the unhandled-failure sink.
  virtual void Post(std::function<void()> work) = 0;
  // Queues the resumption of a suspended coroutine. If the executor drops it unrun, the frame is destroyed.
  virtual void PostResume(std::coroutine_handle<> coroutine) = 0;
};

// The calling thread's captured context, or nullptr when it has none.
[[nodiscard]] Executor* CurrentContext() noexcept;
void SetCurrentContext(Executor* context) noexcept;

// Sets the calling thread's context for a scope and restores the previous one after.
class [[nodiscard]] ScopedContext final {
 public:
  explicit ScopedContext(Executor* context) noexcept : previous_(CurrentContext()) { SetCurrentContext(context); }
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;
  ~ScopedContext() { SetCurrentContext(previous_); }

 private:
  Executor* previous_;
};

namespace internal {
// Where an await started on this thread resumes: its context, or the pool when it has none.
[[nodiscard]] Executor& AwaitContext() noexcept;
}  // namespace internal

}  // namespace Platform

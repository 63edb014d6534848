// The async runtime's costs: awaiting a task that is already complete, and one posted continuation round trip
// (complete a task, post its awaiter, run it), through the main-thread queue and through the pool.
#include <benchmark/benchmark.h>

#include "Platform/Async/Executor.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"

namespace {

using Platform::Task;
using Platform::TaskCompletionSource;

Task<> AwaitCompletedInLoop(benchmark::State& state, Task<int> done) {
  long sum = 0;
  for (auto _ : state) {
    sum += co_await done;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_AwaitCompletedTask(benchmark::State& state) {
  Task<> loop = AwaitCompletedInLoop(state, Task<int>::FromResult(1));
  loop.Result();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AwaitCompletedTask);

Task<int> AwaitOnce(Task<int> task) { co_return co_await task; }

// Single-threaded: the awaiter captured the main queue; the round trip ends when the drain resumes it.
void BM_PostedContinuationMainQueue(benchmark::State& state) {
  Platform::MainThread::Record();
  auto& queue = Platform::MainThreadQueue::Instance();
  for (auto _ : state) {
    TaskCompletionSource<int> source;
    Task<int> waiter = AwaitOnce(source.GetTask());
    source.SetResult(1);
    queue.Drain();
    benchmark::DoNotOptimize(waiter.Result());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostedContinuationMainQueue);

// Across threads: the awaiter resumes on a pool worker; this thread blocks until it has finished.
void BM_PostedContinuationPool(benchmark::State& state) {
  Platform::ScopedContext none(nullptr);
  for (auto _ : state) {
    TaskCompletionSource<int> source;
    Task<int> waiter = AwaitOnce(source.GetTask());
    source.SetResult(1);
    benchmark::DoNotOptimize(Platform::SyncWait(waiter));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostedContinuationPool)->UseRealTime();

}  // namespace

/*
 * Brings the engine to a fresh state before a test and again after it, letting queued and pool
 * work run out around each reset.
 */
#include "Platform/Testing/EngineTest.h"

#include <chrono>
#include <thread>
#include <utility>

#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/ThreadPool.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Log.h"

namespace Platform::Testing::internal {

namespace {
void Settle() {
  // Draining may start pool jobs and jobs may post back, hence the loop. After five seconds it
  // gives up silently.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    MainThreadQueue::Instance().Drain();
    if (ThreadPool::Instance().IsIdle() && MainThreadQueue::Instance().Empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
}  // namespace

FreshEngine::FreshEngine() {
  Log::SetEcho(false);
  Engine::Reset();
  Settle();
}

FreshEngine::~FreshEngine() { Finish(); }

void FreshEngine::Finish() {
  // The destructor calls Finish again after an explicit call; the flag makes that a no-op.
  if (std::exchange(finished_, true)) return;
  Settle();
  Engine::Reset();
  // Settles once more for work the reset itself set off.
  Settle();
  Log::SetEcho(true);
}

}  // namespace Platform::Testing::internal

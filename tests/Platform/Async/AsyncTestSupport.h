// Helpers shared by the async runtime's tests.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace AsyncTest {

using namespace std::chrono_literals;

// Runs `body` on a fresh thread that has no captured context, and waits for it.
inline void OnPlainThread(const std::function<void()>& body) {
  std::thread thread(body);
  thread.join();
}

}  // namespace AsyncTest

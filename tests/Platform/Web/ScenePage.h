// ScenePage: what the browser tests' scene programs share. A scene program builds its scene,
// prints "RECTS {json}" and "ADDRESS url" with Say, then serves the page until the test closes
// its standard input (tests/Platform/Web/browser/harness.mjs starts and stops it).
//
//   Say("ADDRESS " + web.Address());
//   Testing::ServeUntilInputCloses(web, engine, 1.0 / 60);
#pragma once

#include <atomic>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "Platform/Engine/Engine.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Web/WebFrontEnd.h"

namespace Platform::Testing {

// One line to the test, flushed at once.
inline void Say(const std::string& line) { std::cout << line << std::endl; }

// A screen rectangle as [x, y, width, height].
inline nlohmann::json Json(const Rect& r) { return {r.X, r.Y, r.Width, r.Height}; }

// Frames at 60 a second, each taking the page's input before it and sending what changed after
// it, until standard input reaches its end; then stops the page.
inline void ServeUntilInputCloses(WebFrontEnd& web, Engine& engine, double frame) {
  std::atomic<bool> done{false};
  std::thread watch([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    done = true;
  });
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  while (!done) {
    web.BeforeFrame();
    engine.Tick(frame);
    web.AfterFrame();
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
  watch.join();
  web.Stop();
}

}  // namespace Platform::Testing

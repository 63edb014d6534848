/*
 * Keeps one process-wide handler behind a mutex and hands each warning to it, or to stderr while
 * the handler is empty.
 */
#include "Platform/Media/WarningSink.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace Platform {
namespace {

std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

WarningSink::Handler& CurrentSink() {
  static WarningSink::Handler sink;
  return sink;
}

}  // namespace

WarningSink::Handler WarningSink::Set(Handler handler) {
  std::lock_guard lock(SinkMutex());
  return std::exchange(CurrentSink(), std::move(handler));
}

void WarningSink::Write(const std::string& text) {
  Handler sink;
  {
    // Only the copy happens under the lock, so a slow sink does not hold up other writers.
    std::lock_guard lock(SinkMutex());
    sink = CurrentSink();
  }
  if (sink) {
    sink(text);
  } else {
    std::fprintf(stderr, "Warning: %s\n", text.c_str());
  }
}

}  // namespace Platform

/*
 * Echoes a message to stderr if asked, then raises the event at once or queues the message,
 * depending on the calling thread. DeliverQueued later raises what was queued. Both paths share
 * one state object, in which the mutex guards the queue and the two settings are atomics.
 */
#include "Platform/Engine/Log.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "Platform/Core/Exceptions.h"

namespace Platform {

namespace {

struct QueuedMessage {
  std::string text;
  std::string stackText;
  LogKind kind;
};

void ReportHandlerFailure(std::exception_ptr error) {
  // Not logged: a failing log handler would be fed its own failure.
  std::fprintf(stderr, "[Log] a log-message handler failed: %s\n", DescribeException(error).c_str());
}

struct LogState {
  Log::MessageEvent messageReceived{ReportHandlerFailure};
  std::mutex mutex;
  std::deque<QueuedMessage> queue;
  // A default id means that no main thread is recorded; Write then delivers on whichever thread
  // logs.
  std::atomic<std::thread::id> mainThread{};
  std::atomic<bool> echo{true};
};

LogState& State() {
  // Built on first use, so logging works even from a static initialiser in another file.
  static LogState state;
  return state;
}

void Raise(const std::string& text, const std::string& stackText, LogKind kind) {
  State().messageReceived.Raise(text, stackText, kind);
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogKind::Info, std::string(text)); }
void Log::Warning(std::string_view text) { Write(LogKind::Warning, std::string(text)); }
void Log::Error(std::string_view text) { Write(LogKind::Error, std::string(text)); }
void Log::Assertion(std::string_view text) { Write(LogKind::Assertion, std::string(text)); }

void Log::Exception(std::exception_ptr error, std::string_view where) {
  // With where "loaded" the stack text is "at loaded"; an empty where leaves it empty, and the
  // echo then prints no second line.
  std::string stackText = where.empty() ? std::string() : "at " + std::string(where);
  Write(LogKind::Exception, DescribeException(error), std::move(stackText));
}

void Log::Write(LogKind kind, std::string text, std::string stackText) {
  auto& state = State();
  if (state.echo.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "[%s] %s%s%s\n", ToString(kind).c_str(), text.c_str(), stackText.empty() ? "" : "\n  ",
                 stackText.c_str());
  }
  auto main = state.mainThread.load();
  if (main == std::thread::id() || main == std::this_thread::get_id()) {
    Raise(text, stackText, kind);
    return;
  }
  std::lock_guard lock(state.mutex);
  state.queue.push_back({std::move(text), std::move(stackText), kind});
}

Log::MessageEvent& Log::MessageReceived() { return State().messageReceived; }

void Log::SetEcho(bool echo) { State().echo.store(echo); }

void Log::SetMainThread(std::thread::id id) { State().mainThread.store(id); }

std::size_t Log::DeliverQueued() {
  std::deque<QueuedMessage> queued;
  {
    // Swapping the queue out lets handlers run without the mutex: with it held, a handler that
    // calls HasQueued would lock it twice. Messages queued during delivery wait for the next call
    // and are not counted in this one.
    std::lock_guard lock(State().mutex);
    queued.swap(State().queue);
  }
  for (const auto& message : queued) Raise(message.text, message.stackText, message.kind);
  return queued.size();
}

bool Log::HasQueued() {
  std::lock_guard lock(State().mutex);
  return !State().queue.empty();
}

void Log::DropQueued() {
  std::lock_guard lock(State().mutex);
  State().queue.clear();
}

}  // namespace Platform

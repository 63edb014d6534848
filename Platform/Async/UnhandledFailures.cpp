/*
 * Keeps a process-wide list of handlers and passes each reported failure to them, or to stderr
 * when there are none. Subscribing adds a shared entry under the mutex and returns a token that
 * erases it again. Reporting copies the list under the same mutex and calls the handlers after
 * releasing it, so a handler may itself subscribe or report.
 */
#include "Platform/Async/UnhandledFailures.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Core/Exceptions.h"

namespace Platform {

namespace {

using Handler = std::function<void(std::exception_ptr)>;

struct Sink {
  std::mutex mutex;
  std::vector<std::shared_ptr<Handler>> handlers;
};

// Never destroyed: failures may be reported while statics are torn down.
Sink& TheSink() {
  static Sink* sink = new Sink();
  return *sink;
}

void WriteToStderr(const char* prefix, std::exception_ptr failure) noexcept {
  try {
    std::string text = std::string(prefix) + DescribeException(failure) + "\n";
    std::fputs(text.c_str(), stderr);
  } catch (...) {
    std::fputs("Unhandled failure (could not be described)\n", stderr);
  }
}

}  // namespace

Subscription UnhandledFailures::Subscribe(Handler handler) {
  auto entry = std::make_shared<Handler>(std::move(handler));
  {
    std::lock_guard lock(TheSink().mutex);
    TheSink().handlers.push_back(entry);
  }
  // The list keeps the handler alive, not the token. Erasing compares pointers, so the same
  // function subscribed twice makes two independent entries.
  std::weak_ptr<Handler> weak = entry;
  return Subscription([weak] {
    if (auto e = weak.lock()) {
      std::lock_guard lock(TheSink().mutex);
      std::erase(TheSink().handlers, e);
    }
  });
}

void UnhandledFailures::Report(std::exception_ptr failure) noexcept {
  if (!failure) return;
  std::vector<std::shared_ptr<Handler>> snapshot;
  // If copying the list throws, the snapshot stays empty and the failure goes to stderr below.
  try {
    std::lock_guard lock(TheSink().mutex);
    snapshot = TheSink().handlers;
  } catch (...) {
  }
  if (snapshot.empty()) {
    WriteToStderr("Unhandled failure: ", failure);
    return;
  }
  // The snapshot shares ownership, so a handler unsubscribed meanwhile stays valid and may still
  // get this failure.
  for (const auto& handler : snapshot) {
    try {
      (*handler)(failure);
    } catch (...) {
      WriteToStderr("Unhandled-failure handler failed: ", std::current_exception());
    }
  }
}

}  // namespace Platform

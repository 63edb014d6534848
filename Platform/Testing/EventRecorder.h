// EventRecorder: an ordered list of what happened, for tests that check order and absence.
//
//   Platform::Testing::EventRecorder events;
//   events.Record("Header.Awake");
//   auto token = events.Listen(button->OnClick(), "clicked");
//   EXPECT_THAT(events.Events(), ElementsAre("Header.Awake", "clicked"));
//
// Thread rule: Record and the queries may be called from any thread.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"

namespace Platform::Testing {

class EventRecorder final {
 public:
  void Record(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Records `label` each time the event is raised, for as long as the token lives.
  template <typename AnyEvent>
  [[nodiscard]] Subscription Listen(AnyEvent& event, std::string label) {
    return event.Subscribe([this, label](const auto&...) { Record(label); });
  }
  [[nodiscard]] std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  [[nodiscard]] std::size_t Count(const std::string& event) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(events_.begin(), events_.end(), event));
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

}  // namespace Platform::Testing

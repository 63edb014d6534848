/*
 * Holds two value lists, what the service has and what callers see now, and copies the first over
 * the second when a delivery from the service runs. Deliveries are main thread jobs; the mutex
 * guards the lists and counters.
 */
#include "Platform/Services/Fakes/FakeRemoteSettings.h"

#include "Platform/Async/MainThreadQueue.h"

namespace Platform {

std::vector<std::string> FakeRemoteSettings::GetKeys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [key, value] : current_) keys.push_back(key);
  return keys;
}

std::optional<RemoteValue> FakeRemoteSettings::Find(const std::string& key) const {
  std::lock_guard lock(mutex_);
  // If a key occurs twice, the first entry wins.
  for (const auto& [k, value] : current_) {
    if (k == key) return value;
  }
  return std::nullopt;
}

void FakeRemoteSettings::ForceUpdate() {
  std::optional<bool> answer;
  {
    std::lock_guard lock(mutex_);
    ++forceUpdates_;
    answer = forceAnswer_;
  }
  if (answer) Deliver(*answer);
}

void FakeRemoteSettings::SetServiceValues(Values values) {
  std::lock_guard lock(mutex_);
  service_ = std::move(values);
}

void FakeRemoteSettings::SetCurrentValues(Values values) {
  std::lock_guard lock(mutex_);
  current_ = std::move(values);
}

void FakeRemoteSettings::Deliver(bool fromService) {
  std::weak_ptr<int> alive = alive_;
  MainThreadQueue::Instance().Post([this, alive, fromService] {
    // The weak reference lets a job that runs after the fake is destroyed return before touching
    // this.
    if (alive.expired()) return;
    if (fromService) {
      std::lock_guard lock(mutex_);
      // Copied when the job runs, so service values set after Deliver but before the drain are
      // included.
      current_ = service_;
    }
    // Raised with the mutex free, so handlers can call Find or GetKeys.
    RaiseDelivered(fromService);
  });
}

void FakeRemoteSettings::AnswerForceUpdate(std::optional<bool> fromService) {
  std::lock_guard lock(mutex_);
  forceAnswer_ = fromService;
}

int FakeRemoteSettings::ForceUpdateCount() const {
  std::lock_guard lock(mutex_);
  return forceUpdates_;
}

}  // namespace Platform

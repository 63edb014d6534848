// FakeRemoteSettings: remote settings whose service a test scripts.
//
//   fake.SetServiceValues({{"MaintenanceActive", false}, {"LatestVersion-Android", std::string("1.5")}});
//   fake.Deliver(true);                         // posts the delivery to the MainThreadQueue
//   Platform::MainThreadQueue::Instance().Drain();   // as the main thread: Updated, then Completed(true)
//
// Deliver(true) takes the service values, Deliver(false) keeps the current ones (a failed
// fetch); both then raise Updated and Completed(fromService) on the main thread, from a job
// posted to the MainThreadQueue. ForceUpdate is counted and, when an answer is scripted with
// AnswerForceUpdate, delivers it the same way.
// Thread rule: any thread; the events run where the MainThreadQueue is drained.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Services/RemoteSettings.h"

namespace Platform {

class FakeRemoteSettings final : public RemoteSettings {
 public:
  using Values = std::vector<std::pair<std::string, RemoteValue>>;

  [[nodiscard]] std::vector<std::string> GetKeys() const override;
  [[nodiscard]] std::optional<RemoteValue> Find(const std::string& key) const override;
  void ForceUpdate() override;

  // --- for tests ---
  // What the service holds, in its order; delivered by the next Deliver(true).
  void SetServiceValues(Values values);
  // Replaces the current values at once, without events (a cache read at start).
  void SetCurrentValues(Values values);
  void Deliver(bool fromService);
  // From now on, every ForceUpdate delivers with this flag; nothing stops a forced refresh.
  void AnswerForceUpdate(std::optional<bool> fromService);
  [[nodiscard]] int ForceUpdateCount() const;

 private:
  mutable std::mutex mutex_;
  Values current_;
  Values service_;
  std::optional<bool> forceAnswer_;
  int forceUpdates_ = 0;
  // Deliveries still queued when the fake goes are dropped (destroy it on the main thread).
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Platform

// RemoteSettings: values by key that the remote-settings service delivers, kept in the
// service's key order, with a forced refresh and two events per delivery.
//
//   auto settings = Platform::ServiceLocator::GetRemoteSettings();
//   auto updated = settings->Updated().Subscribe([&] { ApplyValues(); });
//   auto done = settings->Completed().Subscribe([&](bool fromService) { ... });
//   for (const auto& key : settings->GetKeys()) { bool on = settings->GetBool(key); }
//   settings->ForceUpdate();
//
// Each delivery raises Updated (the values are in place), then Completed with whether the
// values came from the service (false: the cached or default values were kept). Both events
// are raised on the main thread.
// A getter answers the default when the key is missing or holds a value of another kind.
// Thread rule: getters from any thread; events on the main thread. Ownership: held by the
// ServiceLocator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Core/Event.h"

namespace Platform {

using RemoteValue = std::variant<bool, std::int64_t, double, std::string>;

class RemoteSettings {
 public:
  virtual ~RemoteSettings() = default;

  // All keys, in the order the service gave them.
  [[nodiscard]] virtual std::vector<std::string> GetKeys() const = 0;
  // The value under `key`, or nothing.
  [[nodiscard]] virtual std::optional<RemoteValue> Find(const std::string& key) const = 0;
  // Asks the service for fresh values now; they arrive later through the events.
  virtual void ForceUpdate() = 0;

  [[nodiscard]] bool HasKey(const std::string& key) const { return Find(key).has_value(); }
  [[nodiscard]] bool GetBool(const std::string& key, bool defaultValue = false) const;
  [[nodiscard]] std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
  // A whole number that fits 32 bits; otherwise the default.
  [[nodiscard]] int GetInt(const std::string& key, int defaultValue = 0) const;

  [[nodiscard]] Event<>& Updated() { return updated_; }
  // (fromService)
  [[nodiscard]] Event<bool>& Completed() { return completed_; }

 protected:
  // Raises Updated, then Completed(fromService). Call on the main thread.
  void RaiseDelivered(bool fromService) {
    updated_.Raise();
    completed_.Raise(fromService);
  }

 private:
  Event<> updated_;
  Event<bool> completed_;
};

}  // namespace Platform

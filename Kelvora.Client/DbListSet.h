// DbListSet: when a parent row's child lists exist. CreateDbLists only records the client; the
// lists (and the indexes over them) are built together on first use, so a parent that is read
// and registered but never asked for its children costs no list at all.
//
//   // in a parent's generated base:
//   void CreateDbLists(KelvoraClient& client) override { dbListSet_.Create(client); }
//   if (!dbListSet_.Ensure([&](const KelvoraClient::Handle& c, bool live) { Build(c, live); })) return nullptr;
//
// Thread rule: any thread. The build runs once under the set's re-entrant lock (the build's own
// hooks may ask for the lists again on the same thread); after it the lists are only read.
// A list built after the parent was registered is made live as it is built.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "Kelvora.Client/KelvoraClient.h"

namespace Kelvora::Client {

class DbListSet final {
 public:
  // Records the client the lists are built on. Throws InvalidOperationException "CreateDbLists
  // cannot be called more than once on the same object." (changing nothing) on a second call.
  void Create(KelvoraClient& client);
  [[nodiscard]] bool Created() const noexcept { return created_.load(std::memory_order_acquire); }
  [[nodiscard]] bool Built() const noexcept { return built_.load(std::memory_order_acquire); }
  // The client the lists are built on; null before Create.
  [[nodiscard]] const KelvoraClient::Handle* Client() const noexcept { return Created() ? &*client_ : nullptr; }

  // Builds the lists once through build(client, live), `live` when the parent was registered
  // before; false (nothing built) before Create. A build that throws is tried again next time.
  template <typename Build>
  bool Ensure(Build&& build) const {
    if (built_.load(std::memory_order_acquire)) return true;
    std::lock_guard lock(lock_);
    if (!created_.load(std::memory_order_relaxed)) return false;
    if (building_ || built_.load(std::memory_order_relaxed)) return true;
    building_ = true;
    try {
      std::forward<Build>(build)(*client_, registered_);
    } catch (...) {
      building_ = false;
      throw;
    }
    building_ = false;
    built_.store(true, std::memory_order_release);
    return true;
  }

  // The parent is registered: lists built from now on are built live. True when the lists are
  // already built (the caller registers them; not under this lock, where their events could run).
  bool MarkRegistered();

 private:
  mutable std::recursive_mutex lock_;
  std::optional<KelvoraClient::Handle> client_;
  std::atomic<bool> created_{false};
  mutable std::atomic<bool> built_{false};
  mutable bool building_ = false;
  bool registered_ = false;
};

}  // namespace Kelvora::Client

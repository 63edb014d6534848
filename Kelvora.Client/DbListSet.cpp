/*
 * Records a parent's client and its registration, both under the set's lock.
 */
#include "Kelvora.Client/DbListSet.h"

#include "Kelvora.Client/IDbParent.h"

namespace Kelvora::Client {

void DbListSet::Create(KelvoraClient& client) {
  std::lock_guard lock(lock_);
  bool created = created_.load(std::memory_order_relaxed);
  MarkDbListsCreated(created);
  client_.emplace(client.GetHandle());
  // Stored last with release: Client() reads client_ without the lock once it sees true.
  created_.store(true, std::memory_order_release);
}

bool DbListSet::MarkRegistered() {
  std::lock_guard lock(lock_);
  registered_ = true;
  return built_.load(std::memory_order_relaxed);
}

}  // namespace Kelvora::Client

// IRowCache: what the registry and the owners need of every row cache, beside the client's
// IDbRowCache: saving, dropping stale entries, and the entry count.
//
// Thread rule: any thread; implementations lock themselves (SyncRoot()).
#pragma once

#include <cstddef>

#include "Kelvora.Client/IDbRowCache.h"

namespace Kelvora::App::Data {

class IRowCache : public Client::IDbRowCache {
 public:
  // Writes the cache to its file, or deletes the file when the cache is empty.
  virtual void Save() = 0;
  // Drops the entries not used for more than a day when the cache expires; saves when it
  // dropped some and `saveIfChanged` is true.
  virtual void CleanExpired(bool saveIfChanged) = 0;
  [[nodiscard]] virtual std::size_t Count() const = 0;
};

}  // namespace Kelvora::App::Data

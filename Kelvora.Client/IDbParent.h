// IDbParent: a row that owns child lists, built once (CreateDbLists) and listed in a fixed
// order (GetDbLists) in which the client registers, inserts and refreshes the children.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.Client/IDbRow.h"
#include "Kelvora.Client/IPermissioned.h"

namespace Kelvora::Client {

class IDbList;
class KelvoraClient;

class IDbParent : public virtual IDbRowOf<std::int64_t>, public virtual IPermissioned {
 public:
  [[nodiscard]] virtual bool DbListsCreated() const = 0;
  // Throws InvalidOperationException "CreateDbLists cannot be called more than once on the same object.".
  virtual void CreateDbLists(KelvoraClient& client) = 0;
  [[nodiscard]] virtual std::vector<std::shared_ptr<IDbList>> GetDbLists() const = 0;
};

// For CreateDbLists: marks the lists created, or throws InvalidOperationException "CreateDbLists
// cannot be called more than once on the same object." (changing nothing) when they were.
void MarkDbListsCreated(bool& created);

}  // namespace Kelvora::Client

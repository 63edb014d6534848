// IDbParent: a row that owns child lists, set up once (CreateDbLists) and listed in a fixed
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
  // Every list, in its fixed order (a parent that builds its lists on first use builds them now).
  [[nodiscard]] virtual std::vector<std::shared_ptr<IDbList>> GetDbLists() const = 0;
  // The lists that exist so far, in the same order; a list not built yet holds no child, so
  // inserting or refreshing the children can pass it by. By default every list.
  [[nodiscard]] virtual std::vector<std::shared_ptr<IDbList>> BuiltDbLists() const;
  // Makes the lists live when the client registers the row (`onInsert`: the row was just
  // inserted); a list built later is built live. By default Register on every list.
  virtual void RegisterDbLists(bool onInsert);
};

// For CreateDbLists: marks the lists created, or throws InvalidOperationException "CreateDbLists
// cannot be called more than once on the same object." (changing nothing) when they were.
void MarkDbListsCreated(bool& created);

}  // namespace Kelvora::Client

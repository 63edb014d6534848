/*
 * Supplies the default list handling of a parent, built on GetDbLists, and the guard behind
 * CreateDbLists.
 */
#include "Kelvora.Client/IDbParent.h"

#include "Kelvora.Client/IDbList.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client {

void MarkDbListsCreated(bool& created) {
  if (created) {
    throw Platform::InvalidOperationException(
        Platform::Format("{0} cannot be called more than once on the same object.", "CreateDbLists"));
  }
  created = true;
}

std::vector<std::shared_ptr<IDbList>> IDbParent::BuiltDbLists() const { return GetDbLists(); }

void IDbParent::RegisterDbLists(bool onInsert) {
  // Going through GetDbLists also builds lists still waiting for first use, so a parent that wants
  // them left unbuilt must override this.
  for (const auto& list : GetDbLists()) list->Register(onInsert);
}

}  // namespace Kelvora::Client

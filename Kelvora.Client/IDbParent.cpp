#include "Kelvora.Client/IDbParent.h"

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

}  // namespace Kelvora::Client

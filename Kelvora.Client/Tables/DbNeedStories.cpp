/*
 * Holds the untyped side of the story link, which needs the full DbStoryMaster type for its casts
 * and typeid.
 */
#include "Kelvora.Client/Tables/DbNeedStories.h"

#include <typeinfo>

#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbStoryMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbMasterParent> DbNeedStories::ReferenceRow() const { return referenceRow_; }

void DbNeedStories::SetReferenceRow(std::shared_ptr<IDbMasterParent> value) {
  if (!value) {
    referenceRow_.reset();
    return;
  }
  auto story = std::dynamic_pointer_cast<DbStoryMaster>(value);
  // Thrown before the assignment, so a row of the wrong type leaves the earlier story in place.
  if (!story) throw std::bad_cast();
  referenceRow_ = std::move(story);
}

std::type_index DbNeedStories::ReferenceType() const { return typeid(DbStoryMaster); }

}  // namespace Kelvora::Client::Tables

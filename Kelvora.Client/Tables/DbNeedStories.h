// DbNeedStories: one row of table "ns", a link from a need to a story. A child of DbNeedMaster
// (its rights are the need's stories-list set, else the need's own) and a reference to a
// DbStoryMaster row, which the client loads into ReferenceRow on demand. The columns, the
// tuple and the JSON form come from the generated base (schema.json).
//
//   auto story = co_await client.GetReference<DbStoryMaster>(link);   // loaded once, then kept
//   link->TypedReferenceRow();                                         // the same story
//
// Rows are held as std::shared_ptr; the parent is held weakly, the loaded story strongly. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbReferenceChild.h"
#include "Kelvora.Client/Tables/Generated/DbNeedStoriesBase.h"

namespace Kelvora::Client::Tables {

class DbStoryMaster;

class DbNeedStories final : public DbNeedStoriesBase,
                            public virtual IDbChildOf<DbNeedMaster>,
                            public virtual IDbReferenceChildOf<DbStoryMaster> {
 public:
  explicit DbNeedStories(Passkey key) : DbNeedStoriesBase(key) {}

  [[nodiscard]] std::shared_ptr<DbStoryMaster> TypedReferenceRow() const override { return referenceRow_; }
  void SetTypedReferenceRow(std::shared_ptr<DbStoryMaster> value) override { referenceRow_ = std::move(value); }
  // The linked story's key (storyID).
  [[nodiscard]] std::int64_t ReferenceID() const override { return storyID; }
  [[nodiscard]] std::shared_ptr<IDbMasterParent> ReferenceRow() const override;
  // Only a DbStoryMaster (or null); another master throws std::bad_cast.
  void SetReferenceRow(std::shared_ptr<IDbMasterParent> value) override;
  [[nodiscard]] std::type_index ReferenceType() const override;

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbNeedStoriesBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbNeedStoriesBase::SetNum(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbNeedStoriesBase::SetDbParent(value); }

 private:
  std::shared_ptr<DbStoryMaster> referenceRow_;
};

}  // namespace Kelvora::Client::Tables

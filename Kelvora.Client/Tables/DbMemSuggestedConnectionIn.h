// DbMemSuggestedConnectionIn: one row of table "msci", an index row on the role of a suggestee (one row for each of the
// two): it points at a connection suggestion by its key (suggestID) and carries that party's status. The role's list of
// these rows, read by status, gives its pending items. The columns, tuple and JSON form come
// from the generated base; this class adds the child-row role and the permission-set search.
//
//   auto row = DbMemSuggestedConnectionIn::Create(masterKey, DbStatusMasterKeys::Sent);   // not live: no event
//   co_await role->MemSuggestedConnectionInList()->Add(row);                                 // numbered, counted
//   std::int64_t key = row->PendID();                                           // == SuggestID()
//
// Rows are made through Create / DbRow::Create / CreateForReading and held as std::shared_ptr;
// the parent role is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbMemPendConnection.h"
#include "Kelvora.Client/Tables/Generated/DbMemSuggestedConnectionInBase.h"

namespace Kelvora::Client::Tables {

class DbMemSuggestedConnectionIn final : public DbMemSuggestedConnectionInBase, public virtual IDbMemPendConnection {
 public:
  explicit DbMemSuggestedConnectionIn(Passkey key) : DbMemSuggestedConnectionInBase(key) {}

  // A new index row: the status, then suggestID (the row is not live, so no event).
  [[nodiscard]] static std::shared_ptr<DbMemSuggestedConnectionIn> Create(std::int64_t suggestID,
                                                                          DbStatusMasterKeys status);

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbMemSuggestedConnectionInBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbMemSuggestedConnectionInBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override {
    DbMemSuggestedConnectionInBase::SetPermissionsID(value);
  }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override {
    DbMemSuggestedConnectionInBase::SetDbParent(value);
  }
  [[nodiscard]] std::int64_t PendID() const override { return suggestID; }

};

}  // namespace Kelvora::Client::Tables

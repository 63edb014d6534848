// DbMemRequestedConnectionOut: one row of table "mrco", an index row on the role of the requester: it points at
// a connection request by its key (requestID) and carries that party's status. The role's list of
// these rows, read by status, gives its pending items. The columns, tuple and JSON form come
// from the generated base; this class adds the child-row role and the permission-set search.
//
//   auto row = DbMemRequestedConnectionOut::Create(masterKey, DbStatusMasterKeys::Sent);   // not live: no event
//   co_await role->MemRequestedConnectionOutList()->Add(row);                                 // numbered, counted
//   std::int64_t key = row->PendID();                                           // == RequestID()
//
// Rows are made through Create / DbRow::Create / CreateForReading and held as std::shared_ptr;
// the parent role is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbMemPendConnection.h"
#include "Kelvora.Client/Tables/Generated/DbMemRequestedConnectionOutBase.h"

namespace Kelvora::Client::Tables {

class DbMemRequestedConnectionOut final : public DbMemRequestedConnectionOutBase, public virtual IDbMemPendConnection {
 public:
  explicit DbMemRequestedConnectionOut(Passkey key) : DbMemRequestedConnectionOutBase(key) {}

  // A new index row: the status, then requestID (the row is not live, so no event).
  [[nodiscard]] static std::shared_ptr<DbMemRequestedConnectionOut> Create(std::int64_t requestID,
                                                                           DbStatusMasterKeys status);

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbMemRequestedConnectionOutBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbMemRequestedConnectionOutBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override {
    DbMemRequestedConnectionOutBase::SetPermissionsID(value);
  }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override {
    DbMemRequestedConnectionOutBase::SetDbParent(value);
  }
  [[nodiscard]] std::int64_t PendID() const override { return requestID; }

};

}  // namespace Kelvora::Client::Tables

// DbMemberEmails: one row of table "me", an e-mail address of a member role. The columns, the tuple and the JSON form
// come from the generated base; this class adds the child-row role (parent, parent list) and the permission-set search.
//
//   auto row = DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Active);
//   co_await role->MemberEmailsList()->Add(row);                       // parentID, num and counter set
//   std::int64_t pid = -1;
//   auto master = row->GetPermissionsInfo(typeid(DbMemberEmails), pid, false);
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the
// parent role is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbMemberEmailsBase.h"

namespace Kelvora::Client::Tables {

class DbMemberEmails final : public DbMemberEmailsBase,
                             public virtual IDbChildOf<DbMemberRoleMaster>,
                             public virtual IOptionallyPermissioned {
 public:
  explicit DbMemberEmails(Passkey key) : DbMemberEmailsBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbMemberEmailsBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbMemberEmailsBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbMemberEmailsBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbMemberEmailsBase::SetDbParent(value); }

};

}  // namespace Kelvora::Client::Tables

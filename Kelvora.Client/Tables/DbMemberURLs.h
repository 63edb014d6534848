// DbMemberURLs: one row of table "mul", a web link of a member role. The columns, the tuple and the JSON form come
// from the generated base; this class adds the child-row role (parent, parent list) and the
// permission-set search.
//
//   auto row = DbRow::Create<DbMemberURLs>(DbStatusMasterKeys::Active);
//   co_await role->MemberURLsList()->Add(row);                       // parentID, num and counter set
//   std::int64_t pid = -1;
//   auto master = row->GetPermissionsInfo(typeid(DbMemberURLs), pid, false);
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
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/Generated/DbMemberURLsBase.h"

namespace Kelvora::Client::Tables {

class DbMemberURLs final : public DbMemberURLsBase,
                           public virtual IDbChildOf<DbMemberRoleMaster>,
                           public virtual IOptionallyPermissioned {
 public:
  explicit DbMemberURLs(Passkey key) : DbMemberURLsBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbMemberURLsBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbMemberURLsBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbMemberURLsBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbMemberURLsBase::SetDbParent(value); }


  using DbMemberURLsBase::SetURLType;
  // Stores the category's number: the change event carries 32-bit numbers, not the name.
  void SetURLType(DbRelationReputationCategories::Keys value) { SetURLType(static_cast<std::int32_t>(value)); }
};

}  // namespace Kelvora::Client::Tables

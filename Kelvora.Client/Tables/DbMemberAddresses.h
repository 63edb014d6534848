// DbMemberAddresses: one row of table "ma", a postal address of a member role. The columns, the tuple and the JSON form
// come from the generated base; this class adds the child-row role (parent, parent list) and the permission-set search.
//
//   auto row = DbRow::Create<DbMemberAddresses>(DbStatusMasterKeys::Active);
//   co_await role->MemberAddressesList()->Add(row);                       // parentID, num and counter set
//   std::int64_t pid = -1;
//   auto master = row->GetPermissionsInfo(typeid(DbMemberAddresses), pid, false);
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
#include "Kelvora.Client/Tables/Generated/DbMemberAddressesBase.h"

namespace Kelvora::Client::Tables {

class DbZipCodes;

class DbMemberAddresses final : public DbMemberAddressesBase,
                                public virtual IDbChildOf<DbMemberRoleMaster>,
                                public virtual IOptionallyPermissioned {
 public:
  explicit DbMemberAddresses(Passkey key) : DbMemberAddressesBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbMemberAddressesBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbMemberAddressesBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbMemberAddressesBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbMemberAddressesBase::SetDbParent(value); }


  // Fills the address from a postal-code row, each through its setter (one change event, and on a
  // live row one update, per changed column), in this order: zip (the row's key, not its text),
  // city, state, country, county, then the time zone only when the postal-code row has one.
  // The address lines and the other columns stay.
  void SetZipCode(const DbZipCodes& zipCode);
};

}  // namespace Kelvora::Client::Tables

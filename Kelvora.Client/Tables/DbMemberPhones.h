// DbMemberPhones: one row of table "mp2", a phone number of a member role, stored as country calling code, area code
// and number. The columns, the tuple and the JSON form come from the generated base; this class adds the child-row role
// (parent, parent list) and the permission-set search.
//
//   auto row = DbRow::Create<DbMemberPhones>(DbStatusMasterKeys::Active);
//   co_await role->MemberPhonesList()->Add(row);                       // parentID, num and counter set
//   std::int64_t pid = -1;
//   auto master = row->GetPermissionsInfo(typeid(DbMemberPhones), pid, false);
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the
// parent role is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbMemberPhonesBase.h"

namespace Kelvora::Client::Tables {

class DbMemberPhones final : public DbMemberPhonesBase,
                             public virtual IDbChildOf<DbMemberRoleMaster>,
                             public virtual IOptionallyPermissioned {
 public:
  explicit DbMemberPhones(Passkey key) : DbMemberPhonesBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbMemberPhonesBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbMemberPhonesBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbMemberPhonesBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbMemberPhonesBase::SetDbParent(value); }


  // The format of the full number: prefix, area code, number.
  static constexpr std::string_view StringFormat = "+{0}{1}{2}";

  // The full number as SQL over the table's columns, the server-side twin of ToNumberString:
  // '+' || COALESCE(mp2.phonePrefixCode, '') || ..., a missing part adding nothing. Built once.
  [[nodiscard]] static const std::string& FullNumberColumns();

  // "+" then prefix, area code and number, unchanged and without separators; a missing part adds
  // nothing.
  [[nodiscard]] std::string ToNumberString() const;
};

}  // namespace Kelvora::Client::Tables

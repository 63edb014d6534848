// DbMemberData: one row of table "md", a member's account: the sign-in verifiers, the membership
// type, the active role and the number of roles. The key `member` is the server's serial; the
// member's roles (DbMemberRoleMaster) have keys member * 100 + role index. The columns, tuple
// and JSON form come from the generated base; this class adds the passwords and the role query.
//
//   auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
//   account->SetPassword(password);            // clears a temporary password, stores a verifier
//   account->CheckPassword(attempt);           // never throws; false for a malformed verifier
//   auto roles = DbMemberData::GetRoleQuery(42, ConditionOp::Equal);   // mrm.memberRoleID / 100 = 42
//
// passwordHash and temporaryPassword hold verifiers (PasswordVerifier), never a password; they
// are never logged or put in an error text, and WriteJsonForCache (WriteTextForCache) leaves them out of the saved
// form of another member's account. Rows are held as std::shared_ptr. Not locked: setters raise
// their events on the calling thread; SetPassword and CheckPassword hash (slow) on the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/Generated/DbMemberDataBase.h"

namespace Kelvora::Client::Tables {

class DbMemberData final : public DbMemberDataBase {
 public:
  // No member (the member of DbMemberRoleMaster::None).
  static constexpr std::int64_t None = -1;
  // The most roles a member can have; role indexes run from 0 to MaxRoles - 1.
  static constexpr std::int32_t MaxRoles = 100;

  explicit DbMemberData(Passkey key) : DbMemberDataBase(key) {}

  // A new account: the status (no event), the three verification lists wired, memberSince now.
  [[nodiscard]] static std::shared_ptr<DbMemberData> Create(DbStatusMasterKeys status) {
    return DbRow::Create<DbMemberData>(status);
  }

  // Ends an outstanding temporary password (TemporaryPassword becomes the empty text), then
  // stores a new verifier of `password` with a fresh salt in PasswordHash: up to two change
  // events, in this order.
  void SetPassword(std::string_view password);
  // True when `password` verifies against PasswordHash; otherwise, when a temporary password is
  // outstanding, whether it verifies against TemporaryPassword. Never throws.
  [[nodiscard]] bool CheckPassword(std::string_view password) const noexcept;

  // mrm.memberRoleID / 100 <oper> <memberID>: with Equal, the roles of that member (over "mrm").
  [[nodiscard]] static ConditionPtr GetRoleQuery(std::int64_t memberID, ConditionOp oper);
  // mrm.memberRoleID / 100 = md.member: joins roles to their accounts (over "mrm" and "md").
  [[nodiscard]] static ConditionPtr GetRoleQuery();

  // The saved form for a local cache: every column, but when this account is not the one of
  // `signedInMember`, without the two verifiers (written as null).
  void WriteJsonForCache(nlohmann::json& json, std::int64_t signedInMember) const;
  // The same saved form as JSON text (the text WriteJsonForCache's object dumps to).
  [[nodiscard]] std::string WriteTextForCache(std::int64_t signedInMember) const;

 private:
  static ConditionPtr GetRoleQuery(std::string right, ConditionOp oper, std::string_view rightTable);
};

}  // namespace Kelvora::Client::Tables

#include "Kelvora.Client/Tables/DbMemberData.h"

#include <nlohmann/json.hpp>

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/PasswordVerifier.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables {

void DbMemberData::SetPassword(std::string_view password) {
  // Hash first: a failure of the hash leaves both columns as they were.
  std::string verifier = PasswordVerifier::Create(password);
  SetTemporaryPassword(std::string());
  SetPasswordHash(std::move(verifier));
}

bool DbMemberData::CheckPassword(std::string_view password) const noexcept {
  if (PasswordVerifier::Verify(passwordHash, password)) return true;
  if (!temporaryPassword || temporaryPassword->empty()) return false;
  return PasswordVerifier::Verify(temporaryPassword, password);
}

ConditionPtr DbMemberData::GetRoleQuery(std::int64_t memberID, ConditionOp oper) {
  return GetRoleQuery(Utilities::ToSqlString(memberID), oper, {});
}

ConditionPtr DbMemberData::GetRoleQuery() {
  return GetRoleQuery(MemberColumn().ToString(), ConditionOp::Equal, MemberColumn().TableAbbr());
}

ConditionPtr DbMemberData::GetRoleQuery(std::string right, ConditionOp oper, std::string_view rightTable) {
  // Both sides are SQL made only from a column descriptor or a number. The query names the
  // tables it compares, so a search with it alone brings them in.
  std::vector<std::string> tables{DbMemberRoleMaster::MemberRoleIDColumn().TableAbbr()};
  if (!rightTable.empty()) tables.emplace_back(rightTable);
  return Condition::Make(Platform::Format("{0} / {1}", DbMemberRoleMaster::MemberRoleIDColumn().ToString(),
                                          Utilities::ToSqlString(std::int32_t{MaxRoles})),
                         std::move(right), oper, tables);
}

void DbMemberData::WriteJsonForCache(nlohmann::json& json, std::int64_t signedInMember) const {
  WriteJson(json);
  if (member != signedInMember) {
    json["passwordHash"] = nullptr;
    json["temporaryPassword"] = nullptr;
  }
}

std::string DbMemberData::WriteTextForCache(std::int64_t signedInMember) const {
  JsonConverters::ColumnMask secrets;
  if (member != signedInMember) {
    for (const char* name : {"passwordHash", "temporaryPassword"}) {
      secrets.set(static_cast<std::size_t>(WireColumns().Find(name)));
    }
  }
  std::string out;
  WriteText(out, secrets);
  return out;
}

}  // namespace Kelvora::Client::Tables

// DbMemberRoleMaster: one row of table "mrm", a role (persona) of a member. Its key, the
// member-role id, is the member number times 100 plus the role index (0 to 99), signed 64-bit:
// member 42 has roles 4200 to 4299; a temporary member -2 has role -200. The columns, tuple
// and JSON form come from the generated base; this class adds the id arithmetic.
//
//   std::int64_t id = DbMemberRoleMaster::CreateID(42, 3);          // 4203
//   std::int32_t index = 0;
//   std::int64_t member = DbMemberRoleMaster::SplitID(id, index);   // 42, index 3
//
// Division truncates toward zero, so for a negative member only role index 0 splits back into
// the same member and index (CreateID(-2, 3) is -197, which splits into -1 and -97).
// Rows are held as std::shared_ptr. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>

#include "Kelvora.Client/Tables/Generated/DbMemberRoleMasterBase.h"

namespace Kelvora::Client::Tables {

class DbMemberRoleMaster final : public DbMemberRoleMasterBase {
 public:
  // No member role: CreateID(DbMemberData::None, 0).
  static constexpr std::int64_t None = -100;

  explicit DbMemberRoleMaster(Passkey key) : DbMemberRoleMasterBase(key) {}

  // member * 100 + role. Any pair gives a value: a product beyond 64 bits wraps around.
  [[nodiscard]] static constexpr std::int64_t CreateID(std::int64_t member, std::int32_t role) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(member) * kIdFactor +
                                     static_cast<std::uint64_t>(static_cast<std::int64_t>(role)));
  }
  // memberRoleID / 100, truncating toward zero.
  [[nodiscard]] static constexpr std::int64_t GetMember(std::int64_t memberRoleID) noexcept {
    return memberRoleID / static_cast<std::int64_t>(kIdFactor);
  }
  // memberRoleID % 100 (the sign of memberRoleID).
  [[nodiscard]] static constexpr std::int32_t GetRoleIndex(std::int64_t memberRoleID) noexcept {
    return static_cast<std::int32_t>(memberRoleID % static_cast<std::int64_t>(kIdFactor));
  }
  // The member (quotient); `roleIndex` gets the remainder.
  [[nodiscard]] static constexpr std::int64_t SplitID(std::int64_t memberRoleID, std::int32_t& roleIndex) noexcept {
    roleIndex = GetRoleIndex(memberRoleID);
    return GetMember(memberRoleID);
  }
  [[nodiscard]] std::int64_t GetMember() const noexcept { return GetMember(memberRoleID); }
  [[nodiscard]] std::int32_t GetRoleIndex() const noexcept { return GetRoleIndex(memberRoleID); }

 private:
  static constexpr std::uint64_t kIdFactor = 100;
};

static_assert(DbMemberRoleMaster::GetMember(DbMemberRoleMaster::None) == -1);

}  // namespace Kelvora::Client::Tables

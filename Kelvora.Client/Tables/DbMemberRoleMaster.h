// DbMemberRoleMaster: one row of table "mrm", a role (persona) of a member. Everything that
// belongs to a member hangs off one of its roles: thirteen child lists (addresses, connections,
// e-mails, phones, photos, projects, spheres, tasks, web links, and the pending requests and
// suggestions in and out) and two keyed indexes over them. A role is the master of its own
// permission set and of its children's. The columns, tuple and JSON form come from the
// generated base; this class adds the id arithmetic and the permission answer.
//
// Its key, the member-role id, is the member number times 100 plus the role index (0 to 99),
// signed 64-bit: member 42 has roles 4200 to 4299; a temporary member -2 has role -200.
//
//   std::int64_t id = DbMemberRoleMaster::CreateID(42, 3);          // 4203
//   std::int32_t index = 0;
//   std::int64_t member = DbMemberRoleMaster::SplitID(id, index);   // 42, index 3
//   auto role = DbMemberRoleMaster::Create(client, id, DbStatusMasterKeys::Active);   // lists built
//   co_await role->MemberEmailsList()->Add(email);
//   std::shared_ptr<DbMemberConnections> link;
//   if ((co_await role->MemberConnectionsByMember()->GetActive())->TryGetValue(otherRole, link)) ...
//
// Division truncates toward zero, so for a negative member only role index 0 splits back into
// the same member and index (CreateID(-2, 3) is -197, which splits into -1 and -97).
//
// The lists and indexes (accessors, CreateDbLists, GetDbLists in table order: addresses,
// connections, e-mails, phones, photos, projects, spheres, tasks, web links, requests in and out,
// suggestions in and out) come from the generated base; they are built on first use.
// Rows are held as std::shared_ptr; the role owns its lists and indexes, which hold it weakly.
// Not locked: setters raise their events on the calling thread; the lists lock their own
// contents and are built once, whichever thread asks first.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/IDbMasterParent.h"
#include "Kelvora.Client/Tables/Generated/DbMemberRoleMasterBase.h"

namespace Kelvora::Client::Tables {

class DbMemberRoleMaster final : public DbMemberRoleMasterBase, public virtual IDbMasterParent {
 public:
  // No member role: CreateID(DbMemberData::None, 0).
  static constexpr std::int64_t None = -100;

  explicit DbMemberRoleMaster(Passkey key) : DbMemberRoleMasterBase(key) {}

  // A new role: the status (no event), email, roleName, firstName and lastName empty, created
  // and lastUpdated now, the key, then its lists and indexes built on `client`. A role made
  // before its member number is known takes None and gets CreateID(member, index) later.
  [[nodiscard]] static std::shared_ptr<DbMemberRoleMaster> Create(KelvoraClient& client, std::int64_t memberRoleID,
                                                                  DbStatusMasterKeys status);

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

  // The owner member role of the permission set: the role itself.
  [[nodiscard]] std::int64_t MemberRoleID() const override { return memberRoleID; }
  // The role's own permission set (0 until one is assigned; an insert with 0 is refused).
  [[nodiscard]] std::int64_t PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::int64_t value) override { DbMemberRoleMasterBase::SetPermissionsID(value); }
  // The role itself; a pid of -1 becomes the role's PermissionsID.
  [[nodiscard]] std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool fromDbList) override;

 private:
  static constexpr std::uint64_t kIdFactor = 100;

  [[nodiscard]] std::shared_ptr<DbMemberRoleMaster> Self() const;
};

static_assert(DbMemberRoleMaster::GetMember(DbMemberRoleMaster::None) == -1);

}  // namespace Kelvora::Client::Tables

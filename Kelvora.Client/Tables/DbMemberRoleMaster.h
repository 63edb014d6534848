// DbMemberRoleMaster: one row of table "mrm", a role (persona) of a member. Everything that
// belongs to a member hangs off one of its roles: thirteen child lists (addresses, connections,
// e-mails, phones, photos, projects, spheres, tasks, web links, and the pending requests and
// suggestions in and out) and two keyed indexes over them. A role is the master of its own
// permission set and of its children's. The columns, tuple and JSON form come from the
// generated base; this class adds the id arithmetic, the lists and the permission answer.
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
// A child class gets its list once it is a child row of this table (IDbChild); until then its
// list accessor answers null and GetDbLists leaves it out.
// Rows are held as std::shared_ptr; the role owns its lists and indexes, which hold it weakly.
// Not locked: setters raise their events on the calling thread; the lists lock their own
// contents. CreateDbLists runs once per object, never from two threads for one row.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <vector>

#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/DbListIndex.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/IDbMasterParent.h"
#include "Kelvora.Client/Tables/Generated/DbMemberRoleMasterBase.h"

namespace Kelvora::Client {
class KelvoraClient;
}  // namespace Kelvora::Client

namespace Kelvora::Client::Tables {

class DbMemberAddresses;
class DbMemberConnections;
class DbMemberEmails;
class DbMemberPhones;
class DbMemberPhotos;
class DbMemberProjects;
class DbMemberSpheres;
class DbMemberTasks;
class DbMemberURLs;
class DbMemRequestedConnectionIn;
class DbMemRequestedConnectionOut;
class DbMemSuggestedConnectionIn;
class DbMemSuggestedConnectionOut;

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

  [[nodiscard]] bool DbListsCreated() const override { return dbListsCreated_; }
  // Builds the lists once, in the order of GetDbLists, then the indexes. A second call throws
  // InvalidOperationException "CreateDbLists cannot be called more than once on the same
  // object." and the lists and indexes stay.
  void CreateDbLists(KelvoraClient& client) override;
  // A new array of the lists in table order: addresses, connections, e-mails, phones, photos,
  // projects, spheres, tasks, web links, requests in, requests out, suggestions in,
  // suggestions out. Empty before CreateDbLists.
  [[nodiscard]] std::vector<std::shared_ptr<IDbList>> GetDbLists() const override;

  // The child lists; null before CreateDbLists.
  template <typename T = DbMemberAddresses>
  requires std::same_as<T, DbMemberAddresses>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemberAddressesList() const { return ListAt<T>(ListKind::MemberAddresses); }
  template <typename T = DbMemberConnections>
  requires std::same_as<T, DbMemberConnections>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemberConnectionsList() const {
    return ListAt<T>(ListKind::MemberConnections);
  }
  template <typename T = DbMemberEmails>
  requires std::same_as<T, DbMemberEmails>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemberEmailsList() const { return ListAt<T>(ListKind::MemberEmails); }
  template <typename T = DbMemberPhones>
  requires std::same_as<T, DbMemberPhones>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemberPhonesList() const { return ListAt<T>(ListKind::MemberPhones); }
  template <typename T = DbMemberPhotos>
  requires std::same_as<T, DbMemberPhotos>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemberPhotosList() const { return ListAt<T>(ListKind::MemberPhotos); }
  template <typename T = DbMemberProjects>
  requires std::same_as<T, DbMemberProjects>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemberProjectsList() const { return ListAt<T>(ListKind::MemberProjects); }
  template <typename T = DbMemberSpheres>
  requires std::same_as<T, DbMemberSpheres>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemberSpheresList() const { return ListAt<T>(ListKind::MemberSpheres); }
  template <typename T = DbMemberTasks>
  requires std::same_as<T, DbMemberTasks>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemberTasksList() const { return ListAt<T>(ListKind::MemberTasks); }
  template <typename T = DbMemberURLs>
  requires std::same_as<T, DbMemberURLs>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemberURLsList() const { return ListAt<T>(ListKind::MemberURLs); }
  template <typename T = DbMemRequestedConnectionIn>
  requires std::same_as<T, DbMemRequestedConnectionIn>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemRequestedConnectionInList() const {
    return ListAt<T>(ListKind::MemRequestedConnectionIn);
  }
  template <typename T = DbMemRequestedConnectionOut>
  requires std::same_as<T, DbMemRequestedConnectionOut>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemRequestedConnectionOutList() const {
    return ListAt<T>(ListKind::MemRequestedConnectionOut);
  }
  template <typename T = DbMemSuggestedConnectionIn>
  requires std::same_as<T, DbMemSuggestedConnectionIn>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemSuggestedConnectionInList() const {
    return ListAt<T>(ListKind::MemSuggestedConnectionIn);
  }
  template <typename T = DbMemSuggestedConnectionOut>
  requires std::same_as<T, DbMemSuggestedConnectionOut>
  [[nodiscard]] std::shared_ptr<DbList<T>> MemSuggestedConnectionOutList() const {
    return ListAt<T>(ListKind::MemSuggestedConnectionOut);
  }

  // The role's connection to a given other role (keyed by ToMemberRoleID) and its membership of
  // a given sphere (keyed by SphereID); null before CreateDbLists.
  template <typename T = DbMemberConnections>
  requires std::same_as<T, DbMemberConnections>
  [[nodiscard]] std::shared_ptr<DbListIndex<std::int64_t, T>> MemberConnectionsByMember() const {
    return std::static_pointer_cast<DbListIndex<std::int64_t, T>>(memberConnectionsByMember_);
  }
  template <typename T = DbMemberSpheres>
  requires std::same_as<T, DbMemberSpheres>
  [[nodiscard]] std::shared_ptr<DbListIndex<std::int64_t, T>> MemberSpheresBySphere() const {
    return std::static_pointer_cast<DbListIndex<std::int64_t, T>>(memberSpheresBySphere_);
  }

 private:
  enum class ListKind : std::size_t {
    MemberAddresses,
    MemberConnections,
    MemberEmails,
    MemberPhones,
    MemberPhotos,
    MemberProjects,
    MemberSpheres,
    MemberTasks,
    MemberURLs,
    MemRequestedConnectionIn,
    MemRequestedConnectionOut,
    MemSuggestedConnectionIn,
    MemSuggestedConnectionOut
  };
  static constexpr std::size_t kListCount = 13;
  static constexpr std::uint64_t kIdFactor = 100;

  template <typename T>
  [[nodiscard]] std::shared_ptr<DbList<T>> ListAt(ListKind kind) const {
    return std::dynamic_pointer_cast<DbList<T>>(lists_[static_cast<std::size_t>(kind)]);
  }
  [[nodiscard]] std::shared_ptr<DbMemberRoleMaster> Self() const;
  // Builds the two keyed indexes over the connections and spheres lists.
  void InitializeDbLists();

  bool dbListsCreated_ = false;
  // In table order; every slot is set by CreateDbLists.
  std::array<std::shared_ptr<IDbList>, kListCount> lists_;
  // DbListIndex<std::int64_t, DbMemberConnections> and <std::int64_t, DbMemberSpheres>.
  std::shared_ptr<void> memberConnectionsByMember_;
  std::shared_ptr<void> memberSpheresBySphere_;
};

static_assert(DbMemberRoleMaster::GetMember(DbMemberRoleMaster::None) == -1);

}  // namespace Kelvora::Client::Tables

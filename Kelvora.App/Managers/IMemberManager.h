// IMemberManager: what the shell, the screens, the widgets, the domain operations and the other
// managers call of the member manager, the one source of member account and member role rows
// and of the signed-in role. The manager implements it and AppManager holds it in its slot;
// tests plug a fake into the slot.
//
//   auto role = co_await AppManager::Members()->GetRole(4201);           // KeyNotFoundException when none
//   auto account = co_await AppManager::Members()->GetData(role->GetMember());
//   auto incoming = co_await AppManager::Members()->GetReq(role->MemRequestedConnectionInList());
//   auto cards = co_await AppManager::Members()->SearchMembers({4201, 4300});
//   co_await AppManager::Members()->SignIn("ana@example.org", password, /*remember=*/true);
//
// The operations come in groups: the signed-in role; membership types; accounts and roles; the
// pending connections behind a role's index lists; member cards (search results); temporary ids
// of address-book contacts; sending requests and suggestions; sign-in, sign-up and the end of an
// account. What each does, and how it fails, is told with the manager (MemberManager).
// Thread rule: as each operation says; most run on any thread and continue on worker threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Data/ReceiverTypes.h"
#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client::Tables {
class DbMemberData;
class DbMemberRoleMaster;
class DbRequestedConnectionsMaster;
class DbSuggestedConnectionsMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

namespace Data {
class DeviceContact;
}  // namespace Data

class IMemberManager {
 public:
  using DbMemberData = Client::Tables::DbMemberData;
  using DbMemberRoleMaster = Client::Tables::DbMemberRoleMaster;
  using DataPtr = std::shared_ptr<DbMemberData>;
  using RolePtr = std::shared_ptr<DbMemberRoleMaster>;
  using RoleList = std::vector<RolePtr>;
  using RequestList = std::vector<std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster>>;
  using SuggestionList = std::vector<std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster>>;
  using CardList = std::vector<Client::DbRowColumns>;

  virtual ~IMemberManager() = default;

  // --- the signed-in role ---
  // Whether a member role is signed in (main thread).
  [[nodiscard]] virtual bool SignedIn() const = 0;
  // The signed-in member role and its account. Throw InvalidOperationException "Attempted to
  // access signed-in member when no member is signed in." while nobody is.
  [[nodiscard]] virtual RolePtr Current() const = 0;
  [[nodiscard]] virtual DataPtr CurrentData() const = 0;
  // Whether the signed-in administrator uses administrator mode.
  [[nodiscard]] virtual bool AdminMode() const = 0;
  virtual void SetAdminMode(bool value) = 0;

  // --- membership types ---
  // The cached membership type of that key (or of its numeric value); KeyNotFoundException for
  // another key.
  [[nodiscard]] virtual std::shared_ptr<Client::Tables::DbMembershipTypes> GetMembership(std::int32_t key) const = 0;
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMembershipTypes> GetMembership(
      Client::Tables::DbMembershipTypes::Keys key) const {
    return GetMembership(static_cast<std::int32_t>(key));
  }
  // The condition that an account's membership type is one of the organisation types.
  [[nodiscard]] virtual Client::ConditionPtr MemberOrgOnlyCondition() const = 0;

  // --- accounts and roles (one object per key) ---
  [[nodiscard]] virtual Platform::Task<Data::TryResult<DataPtr>> TryGetData(std::int64_t member) = 0;
  // KeyNotFoundException "No member with ID {0} was found." when there is none.
  [[nodiscard]] virtual Platform::Task<DataPtr> GetData(std::int64_t member) = 0;
  [[nodiscard]] virtual Platform::Task<Data::TryResult<RolePtr>> TryGetRole(std::int64_t memberRoleID) = 0;
  // The role with an active e-mail row of that address.
  [[nodiscard]] virtual Platform::Task<Data::TryResult<RolePtr>> TryGetRole(const std::string& email) = 0;
  // KeyNotFoundException "No member role with ID {0} was found." when there is none.
  [[nodiscard]] virtual Platform::Task<RolePtr> GetRole(std::int64_t memberRoleID) = 0;
  // The active roles of an account (ascending ids), of these ids, or matching a query.
  [[nodiscard]] virtual Platform::Task<RoleList> GetRoles(DataPtr account) = 0;
  [[nodiscard]] virtual Platform::Task<RoleList> GetRoles(std::vector<std::int64_t> memberRoleIDs) = 0;
  [[nodiscard]] virtual Platform::Task<RoleList> GetRoles(Client::WhereQueryPtr query) = 0;

  // --- pending connections: the active masters behind a role's index list, in list order ---
  [[nodiscard]] virtual Platform::Task<RequestList> GetReq(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemRequestedConnectionIn>> source) = 0;
  [[nodiscard]] virtual Platform::Task<RequestList> GetReq(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemRequestedConnectionOut>> source) = 0;
  [[nodiscard]] virtual Platform::Task<SuggestionList> GetSug(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemSuggestedConnectionIn>> source) = 0;
  [[nodiscard]] virtual Platform::Task<SuggestionList> GetSug(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemSuggestedConnectionOut>> source) = 0;

  // --- member cards (Settings::MemberSearchColumns of a role) ---
  // The cards of the active roles of other members matching `query` (null: every such role).
  [[nodiscard]] virtual Platform::Task<CardList> SearchActiveMembers(Client::WhereQueryPtr query) = 0;
  // The cards of these roles, whatever their status; ids without a role are left out.
  [[nodiscard]] virtual Platform::Task<CardList> SearchMembers(std::vector<std::int64_t> memberRoleIDs) = 0;
  // The card of one role; none fails with InvalidOperationException "Sequence contains no elements".
  [[nodiscard]] virtual Platform::Task<Client::DbRowColumns> SearchMember(std::int64_t memberRoleID) = 0;

  // --- temporary member-role ids of address-book contacts (any thread) ---
  // CreateTempID registers the contact under the first free member number from -2 down and
  // answers that number times 100; GetContactFromTempID answers the contact of a temporary id
  // (null for every other id); ClearTempIDs forgets them all, so numbering starts at -2 again.
  virtual std::int64_t CreateTempID(std::shared_ptr<Data::DeviceContact> contact) = 0;
  [[nodiscard]] virtual std::shared_ptr<Data::DeviceContact> GetContactFromTempID(std::int64_t memberRoleID) const = 0;
  virtual void ClearTempIDs() = 0;

  // --- sending a new request or suggestion; answers who was invited by e-mail ---
  [[nodiscard]] virtual Platform::Task<Data::ReceiverTypes> Send(
      std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> connection) = 0;
  [[nodiscard]] virtual Platform::Task<Data::ReceiverTypes> Send(
      std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> connection) = 0;

  // --- sign-in, remembered sign-in, sign-out and password recovery ---
  // Signs the role of the account in and opens the screen that follows (main thread).
  [[nodiscard]] virtual Platform::Task<> SignIn(DataPtr data, RolePtr role, bool roleSwitch) = 0;
  // The sign-in screen's sign-in by address and password; `remember` keeps it for AutoSignIn.
  [[nodiscard]] virtual Platform::Task<> SignIn(std::string email, std::string password, bool remember) = 0;
  // Start-up's automatic sign-in of the remembered member: true when it opened a screen, false
  // when nobody was signed in (the start-up then shows Main). A failure passes on.
  [[nodiscard]] virtual Platform::Task<bool> AutoSignIn() = 0;
  // Nobody signed in, the member caches emptied, the remembered sign-in cleared.
  virtual void SignOut() = 0;
  [[nodiscard]] virtual Platform::Task<bool> CheckMemberExists(std::string email) = 0;
  [[nodiscard]] virtual Platform::Task<bool> CheckPassword(std::string email, std::string password) = 0;
  // A fresh temporary code for the account of the address's role, mailed to that address.
  [[nodiscard]] virtual Platform::Task<> RecoverPassword(std::string email) = 0;

  // --- sign-up and the end of an account ---
  // A new account with `dataStatus` and its first role in `firstRole`, held until inserted.
  virtual DataPtr CreateTempData(RolePtr& firstRole, Client::DbStatusMasterKeys dataStatus) = 0;
  // Another role of that account.
  virtual RolePtr CreateTempRole(Client::DbStatusMasterKeys status) = 0;
  // Writes the account being created and its roles.
  [[nodiscard]] virtual Platform::Task<> InsertTempMember() = 0;
  // Writes a new role of an existing account with a permission set of its own.
  [[nodiscard]] virtual Platform::Task<> InsertRole(RolePtr role) = 0;
  // Takes the account out of the network (its connections, projects and roles), then Inactive.
  [[nodiscard]] virtual Platform::Task<> Deactivate(DataPtr account) = 0;

 protected:
  IMemberManager() = default;
  IMemberManager(const IMemberManager&) = delete;
  IMemberManager& operator=(const IMemberManager&) = delete;
};

}  // namespace Kelvora::App

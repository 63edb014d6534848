// AppManager::MemberManager: the one source of member account rows (DbMemberData, by member
// number) and member role rows (DbMemberRoleMaster, by member-role id) and of the signed-in
// role; the membership types; the account being created with its roles; and the temporary ids
// of address-book contacts.
//
//   auto manager = std::make_shared<AppManager::MemberManager>(caches);  // the composition root
//   co_await manager->UpdateCaches();                              // start-up: loads its caches
//   auto members = AppManager::Members();                          // everyone else: the slot
//   auto account = co_await members->GetData(42);                  // one object per key
//   auto roles = co_await members->GetRoles(account);              // active roles, ascending ids
//   auto found = co_await members->TryGetRole("Ana@Example.org");  // by e-mail address
//   std::shared_ptr<DbMemberRoleMaster> first;
//   auto created = members->CreateTempData(first, DbStatusMasterKeys::Active);
//   co_await members->InsertTempMember();                          // the account and its roles
//
// Every row a map holds is a live row of the one client, stored under its own key, and the maps
// hand out that one object for the key: a search that returns a row the map already holds
// answers the held object. GetRow answers the row of a member cache, loading it through the
// client (active rows only) when absent: concurrent callers of one key share one load and get
// one object; no row fails with KeyNotFoundException "Member data with ID {0} not found.", the
// client's own failure passes on, and nothing is stored then. GetReq / GetSug load the request
// or suggestion behind every active index row of a role's list, all at once, in list order. An
// index row whose master row is missing or inactive (an interrupted cancel leaves one) is
// skipped with the warning "Skipped pending index row {0}: its {1} {2} is missing or
// inactive."; any other failure fails the lookup.
//
// The e-mail lookup compares the lower-cased address with the cached roles' active e-mail rows
// exactly, then asks the service with ILIKE on the address escaped as a LIKE pattern, so "%" and
// "_" in typed text match only themselves.
// Thread rule: any thread; operations continue on worker threads after each exchange. Each map
// (accounts, roles, search results, temporary ids) has its own lock, never held across an
// exchange. The account being built is meant for the main thread but is locked as well.
// The other managers it uses (e-mail, project) are read from their slots when an operation needs
// them; the cache loader is given at construction.
// Ownership: held by the AppManager slot for the life of the app; operations keep the shared
// state they use alive, so a manager dropped while one runs is harmless.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Data/ReceiverTypes.h"
#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.App/Data/RowMap.h"
#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IRowCacheLoader.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/IScreenCleanupHandler.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/IDbMemPendConnection.h"
#include "Kelvora.Client/IDbSphereAssociated.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App {

class AppManager::MemberManager final : public IMemberManager,
                                        public IScreenLoadedHandler,
                                        public IScreenCleanupHandler,
                                        public std::enable_shared_from_this<AppManager::MemberManager> {
 public:
  using DbMembershipTypes = Client::Tables::DbMembershipTypes;

  // Nobody signed in, empty maps. Over a cache loader (the database manager) the manager can load
  // its caches, through the loader's client; over a bare client (lookups only) UpdateCaches throws
  // InvalidOperationException.
  explicit MemberManager(std::shared_ptr<IRowCacheLoader> caches);
  explicit MemberManager(std::shared_ptr<Client::KelvoraClient> client);
  ~MemberManager() override;

  // The membership types (all, never expiring), the smallest key as the default type of new
  // accounts, MemberOrgOnlyCondition over the organisation types, then the persistent caches of
  // pending connection requests and suggestions (loaded for the client; not kept here). The
  // start-up step; run again after an outage it loads them again.
  [[nodiscard]] Platform::Task<> UpdateCaches();

  // --- the signed-in role ---
  [[nodiscard]] bool SignedIn() const override;
  // The signed-in role and its account. Throw InvalidOperationException "Attempted to access
  // signed-in member when no member is signed in." while nobody is.
  [[nodiscard]] std::shared_ptr<DbMemberRoleMaster> Current() const override;
  [[nodiscard]] std::shared_ptr<DbMemberData> CurrentData() const override;
  [[nodiscard]] bool AdminMode() const override { return adminMode_.load(); }
  void SetAdminMode(bool value) override { adminMode_.store(value); }

  // --- membership types ---
  // The cached type of `key` (a use of its cache entry). Throws KeyNotFoundException for a key
  // that is not a membership type, InvalidOperationException before UpdateCaches loaded them.
  using IMemberManager::GetMembership;
  [[nodiscard]] std::shared_ptr<DbMembershipTypes> GetMembership(std::int32_t key) const override;
  // md.membershipType = ANY ('{...}') of the organisation types' keys (null before UpdateCaches).
  [[nodiscard]] Client::ConditionPtr MemberOrgOnlyCondition() const override;
  void SetMemberOrgOnlyCondition(Client::ConditionPtr condition);

  // --- accounts and roles ---
  // Failed at once, without an exchange, for DbMemberData::None and temporary member numbers;
  // otherwise the account (see GetRow).
  [[nodiscard]] Platform::Task<Data::TryResult<std::shared_ptr<DbMemberData>>> TryGetData(std::int64_t member) override;
  // TryGetData; a failed result throws KeyNotFoundException "No member with ID {0} was found.".
  [[nodiscard]] Platform::Task<std::shared_ptr<DbMemberData>> GetData(std::int64_t member) override;
  // Failed at once for DbMemberRoleMaster::None; otherwise the role (see GetRow).
  [[nodiscard]] Platform::Task<Data::TryResult<std::shared_ptr<DbMemberRoleMaster>>> TryGetRole(
      std::int64_t memberRoleID) override;
  // The role with an active e-mail row of that address (the manager's own sign-in and password
  // operations): cached roles first, then the service.
  [[nodiscard]] Platform::Task<Data::TryResult<std::shared_ptr<DbMemberRoleMaster>>> TryGetRole(
      const std::string& email) override;
  // TryGetRole; a failed result throws KeyNotFoundException "No member role with ID {0} was found.".
  [[nodiscard]] Platform::Task<std::shared_ptr<DbMemberRoleMaster>> GetRole(std::int64_t memberRoleID) override;
  // The active roles of an account, ascending ids: the account being created answers its roles;
  // an account whose RoleQuantity roles are all held answers them without an exchange.
  [[nodiscard]] Platform::Task<RoleList> GetRoles(std::shared_ptr<DbMemberData> account) override;
  // The active roles of these ids: the held ones in the given order, then the others as the
  // service answers them (ids without an active role are left out).
  [[nodiscard]] Platform::Task<RoleList> GetRoles(std::vector<std::int64_t> memberRoleIDs) override;
  // The active roles matching `query`, in the service's order, each held by the role map.
  [[nodiscard]] Platform::Task<RoleList> GetRoles(Client::WhereQueryPtr query) override;

  // --- the account being created ---
  // A new account with `dataStatus` and the default membership type, and its first role
  // (Active) in `firstRole`. An account built before and not inserted is dropped with the
  // warning "InsertTempMember has not been called, overwriting existing temporary member data".
  std::shared_ptr<DbMemberData> CreateTempData(std::shared_ptr<DbMemberRoleMaster>& firstRole,
                                               Client::DbStatusMasterKeys dataStatus) override;
  // Another role of that account (id DbMemberRoleMaster::None until the insert). Without one:
  // InvalidOperationException "Attempted to add a temporary role when CreateTempData has not
  // been called.".
  std::shared_ptr<DbMemberRoleMaster> CreateTempRole(Client::DbStatusMasterKeys status) override;
  // Writes the account (RoleQuantity = its roles), then every role with id member * 100 + its
  // position and, when unnamed, the name "Role {position}", all at once; then forgets the
  // account. Without one: InvalidOperationException "Attempted to insert a temporary member when
  // CreateTempData has not been called.". After a failure the account stays, and a retry writes
  // only the rows not written yet.
  [[nodiscard]] Platform::Task<> InsertTempMember() override;
  // Writes a new permission set (Active, everyone may view), gives it to the role, writes the
  // role and holds it. A role whose id the map holds already throws ArgumentException "An item
  // with the same key has already been added. Key: {0}" before anything is sent. A retry after
  // the role's own insert failed gives it the set written the first time.
  [[nodiscard]] Platform::Task<> InsertRole(std::shared_ptr<DbMemberRoleMaster> role) override;

  // --- member cards: lookup and search (MemberManagerSearch.cpp) ---
  // A card is a partial role row with the columns of Settings::MemberSearchColumns(); the
  // manager keeps every card it has seen, by member-role id, so a role shown again costs no
  // exchange. Cards are values: a result never changes when the kept cards do.
  // The cards of the active roles of other members matching `query` (null: every such role), in
  // the service's order. Nobody signed in fails with Current's InvalidOperationException.
  [[nodiscard]] Platform::Task<CardList> SearchActiveMembers(Client::WhereQueryPtr query) override;
  // The cards of these roles, whatever their status: the cards the service had to find first (one
  // search for all of them, in its order), then the ones kept or built from a held role, in the
  // given order. Ids without a role are left out.
  [[nodiscard]] Platform::Task<CardList> SearchMembers(std::vector<std::int64_t> memberRoleIDs) override;
  // The card of one role; none fails with InvalidOperationException "Sequence contains no
  // elements".
  [[nodiscard]] Platform::Task<Client::DbRowColumns> SearchMember(std::int64_t memberRoleID) override;

  // --- sign-in, remembered sign-in, sign-out and password recovery (MemberManagerSignIn.cpp) ---
  // Signs `role` of `data` in and opens the screen that follows; the task is that screen load
  // (main thread). It asks for no password: the callers are the other sign-ins, the welcome
  // screen right after the account was created and the screens that switch to another role of
  // the signed-in member (roleSwitch true). Sets the signed-in role, the account's ActiveRole
  // (sent to the service) and AdminMode (the administrator membership types), and holds both
  // rows. A Pending account off the welcome screen goes to SetProfileInfo [account, role] and
  // stays Pending; on the welcome screen it becomes Active and, with active incoming requests or
  // suggestions, goes to LCViewPendConn [true, has requests] (Back leads to MyProfile).
  // Otherwise the screen is ResetPassword while a temporary password is outstanding, else
  // MyProfile for a role switch, else the last home screen; Back leads to the last home screen.
  // A role of another member throws ArgumentException before anything changes.
  [[nodiscard]] Platform::Task<> SignIn(std::shared_ptr<DbMemberData> data, std::shared_ptr<DbMemberRoleMaster> role,
                                        bool roleSwitch) override;
  // The sign-in screen's sign-in: the role of the address and its account, the password checked
  // against the account's verifiers (off the main thread), then the sign-in above; when
  // `remember`, the account is remembered (Credentials). Unknown address: KeyNotFoundException
  // "No member role with the given email was found."; wrong password: ArgumentException "The
  // password is not correct." (parameter "password"); both change nothing. Reads resume in the
  // caller's context (the main thread).
  [[nodiscard]] Platform::Task<> SignIn(std::string email, std::string password, bool remember) override;
  // Start-up: signs the remembered account in with the role it used last. False when nothing is
  // remembered, or the account is gone or inactive (the record is cleared). A last role that is
  // gone gives way to the account's first active role; without one the record is cleared, false.
  // When the account's verifier changed since it was remembered, SignIn opens with the role's
  // e-mail address [email] and the record stays; true. Any other failure (an outage) passes on
  // and the record stays.
  [[nodiscard]] Platform::Task<bool> AutoSignIn() override;
  // Nobody signed in, AdminMode off, both row maps empty, the remembered record cleared. No
  // navigation.
  void SignOut() override;
  // Whether a role has an active e-mail row of this address.
  [[nodiscard]] Platform::Task<bool> CheckMemberExists(std::string email) override;
  // Whether the password verifies for the account of the address's role (false for an unknown
  // address). The verification runs on a worker thread.
  [[nodiscard]] Platform::Task<bool> CheckPassword(std::string email, std::string password) override;
  // A fresh temporary code for the account of the address's role (its verifier replaces any
  // earlier one), mailed to that address. Unknown address: KeyNotFoundException "No member role
  // with the given email was found.", nothing written or sent.
  [[nodiscard]] Platform::Task<> RecoverPassword(std::string email) override;
  // Makes a temporary code, stores its verifier in the account's TemporaryPassword (a column
  // change) and answers the plain code, which goes only into an e-mail: ten symbols of
  // TempPasswordSymbols drawn uniformly from the random source, as two groups of five joined
  // by ".". Hashes on the calling thread (slow).
  static std::string CreateTempPassword(DbMemberData& account);
  static constexpr std::string_view TempPasswordSymbols = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
  // Fills the bytes with random values. The default is the cryptographic generator; a test may
  // set another (null restores the default).
  using RandomSource = std::function<void(std::span<std::uint8_t> bytes)>;
  static void SetRandomSource(RandomSource source);

  // --- temporary ids of contacts ---
  std::int64_t CreateTempID(std::shared_ptr<Data::DeviceContact> contact) override;
  [[nodiscard]] std::shared_ptr<Data::DeviceContact> GetContactFromTempID(std::int64_t memberRoleID) const override;
  void ClearTempIDs() override;

  // --- screen hooks and the test-account responder (MemberManagerHooks.cpp) ---
  // A home screen loaded (Settings::HomeScreens, the navigation's current screen) trims the
  // maps to the signed-in member: its account, all of its roles, no cards. With nobody signed
  // in all three maps are emptied. Any other screen changes nothing. Complete when returned.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // After every other cleanup handler.
  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::BotUpdate; }
  // Going to LCHome answers, for every held role that is a test account (its Email ends with
  // Settings::BotEmailSuffix, compared exactly; an empty suffix marks nobody), first its
  // incoming pending requests, then its incoming pending suggestions, one after another: a
  // connection in one of Settings::BotRefuseSpheres is declined (cancelled by the test
  // account), else one whose draw from the chance source is below Settings::BotRefuseChance,
  // else it is accepted. Reads and answers resume on the caller's (main) thread. Answers true;
  // a failed read or answer ends the responder and fails the task (answers given stay).
  // Any other next screen: true at once, nothing read.
  [[nodiscard]] Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) override;
  // Uniform numbers in [0, 1) for the responder's decline chance. The default is a generator
  // seeded from the system's random device; a test may set another (null restores it).
  using ChanceSource = std::function<double()>;
  void SetChanceSource(ChanceSource source);

  template <std::derived_from<Client::DbRow> T>
  [[nodiscard]] Platform::Task<std::shared_ptr<T>> GetRow(Data::RowMap<T>& cache, std::int64_t pKey) {
    // The load is made outside the await: a temporary of a co_await expression that throws
    // may be destroyed twice by this compiler, which would release the client once too often.
    typename Data::RowMap<T>::Load load = [client = client_, pKey] { return client->GetRow<T>(pKey, true); };
    auto loading = cache.GetOrLoad(pKey, std::move(load));
    auto row = co_await Client::Utilities::ReleaseContext(std::move(loading));
    if (!row) throw NotFound(pKey);
    co_return row;
  }

  [[nodiscard]] Platform::Task<RequestList> GetReq(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemRequestedConnectionIn>> source) override {
    return GetPending<Client::Tables::DbRequestedConnectionsMaster>(std::move(source));
  }
  [[nodiscard]] Platform::Task<RequestList> GetReq(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemRequestedConnectionOut>> source) override {
    return GetPending<Client::Tables::DbRequestedConnectionsMaster>(std::move(source));
  }
  [[nodiscard]] Platform::Task<SuggestionList> GetSug(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemSuggestedConnectionIn>> source) override {
    return GetPending<Client::Tables::DbSuggestedConnectionsMaster>(std::move(source));
  }
  [[nodiscard]] Platform::Task<SuggestionList> GetSug(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemSuggestedConnectionOut>> source) override {
    return GetPending<Client::Tables::DbSuggestedConnectionsMaster>(std::move(source));
  }

 private:
  [[nodiscard]] static Platform::KeyNotFoundException NotFound(std::int64_t pKey);

  template <typename TMaster, typename TIndex>
  Platform::Task<std::vector<std::shared_ptr<TMaster>>> GetPending(std::shared_ptr<Client::DbList<TIndex>> source) {
    if (!source) throw Platform::ArgumentNullException("source");
    auto active = co_await Client::Utilities::ReleaseContext(source->TypedGetActive());
    std::vector<Platform::Task<std::shared_ptr<Client::DbRow>>> loads;
    loads.reserve(active.size());
    for (const auto& index : active) {
      loads.push_back(LoadMaster(client_, Client::RowType::Of<TMaster>(), index->PKey(), index->PendID()));
    }
    auto masters = co_await Client::Utilities::ReleaseContext(Platform::WhenAll(std::move(loads)));
    std::vector<std::shared_ptr<TMaster>> result;
    result.reserve(masters.size());
    for (auto& master : masters) {
      if (master) result.push_back(std::static_pointer_cast<TMaster>(std::move(master)));
    }
    co_return result;
  }
  // The active master row `pendID` of index row `indexID`, or null (warned) when it is missing
  // or inactive.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::DbRow>> LoadMaster(
      std::shared_ptr<Client::KelvoraClient> client, const Client::RowType& masterType, std::int64_t indexID,
      std::int64_t pendID);

  // What the operations use after an exchange, shared with them.
  // A contact's member being written: its account, its one role and the code its invitation
  // carries.
  struct UnfinishedMember {
    std::shared_ptr<DbMemberData> account;
    std::shared_ptr<DbMemberRoleMaster> role;
    std::string code;
  };
  struct State {
    Data::RowMap<DbMemberData> memberDataCache;
    Data::RowMap<DbMemberRoleMaster> memberRolesCache;
    mutable std::mutex resultsMutex;
    std::map<std::int64_t, Client::DbRowColumns> memberResultsCache;  // member search results
    mutable std::mutex tempIDsMutex;
    std::map<std::int64_t, std::shared_ptr<Data::DeviceContact>> tempMemberIDs;
    mutable std::mutex tempDataMutex;
    std::shared_ptr<DbMemberData> tempData;
    RoleList tempDataRoles;
    // Permission sets written for roles whose own insert has not succeeded yet: role id → set
    // (under tempDataMutex).
    std::map<std::int64_t, std::int64_t> unusedPermissions;
    // Contacts whose member was built and not completely written (under tempIDsMutex): a retry
    // completes that member instead of making another.
    std::map<std::shared_ptr<Data::DeviceContact>, UnfinishedMember> unfinishedMembers;
    mutable std::mutex cachesMutex;  // the membership cache, the default type and the condition
    std::shared_ptr<Data::RowCache<DbMembershipTypes>> membershipCache;
    DbMembershipTypes::Keys defaultMembershipType = DbMembershipTypes::NotSelected;
    Client::ConditionPtr memberOrgOnlyCondition;
  };

  [[nodiscard]] static Platform::Task<RoleList> SearchRoles(std::shared_ptr<Client::KelvoraClient> client,
                                                            std::shared_ptr<State> state, Client::WhereQueryPtr query);
  // InsertTempMember's writes for that account and its roles, then the account forgotten when
  // it is still the temporary one.
  [[nodiscard]] static Platform::Task<> InsertMember(std::shared_ptr<Client::KelvoraClient> client,
                                                     std::shared_ptr<State> state,
                                                     std::shared_ptr<DbMemberData> account, RoleList roles);
  [[nodiscard]] static Platform::Task<> InsertRole(std::shared_ptr<Client::KelvoraClient> client,
                                                   std::shared_ptr<State> state,
                                                   std::shared_ptr<DbMemberRoleMaster> role);
  [[nodiscard]] bool IsTempMember(std::int64_t member) const;

  // --- member cards (MemberManagerSearch.cpp) ---
  // The column search behind both public forms: `query` AND the photo join AND, when
  // `activeOnly`, status Active AND, unless `includeCurrent`, not a role of the signed-in
  // member; each card is kept (replacing) and answered in the service's order.
  [[nodiscard]] Platform::Task<CardList> SearchMembers(Client::WhereQueryPtr query, bool includeCurrent,
                                                       bool activeOnly);

  // --- sending connection requests and suggestions (MemberManagerSend.cpp) ---
 public:
  // Sends a new request (not inserted yet, with its requester, requestee and descriptions) or
  // suggestion: every receiver that is a contact (a temporary id) becomes a Pending member
  // first and its id in the row is replaced by the new role's; the parties' statuses, the row's
  // status and its send date are set; the row is inserted (so its values travel in the insert)
  // with the index rows of every party; a suggestee who had already requested the other accepts
  // at once; then every receiver who is not an Active member is invited by e-mail. Answers who
  // was invited. A contact without a valid e-mail address throws ArgumentException before
  // anything is made; any later failure fails the task and leaves what was written.
  [[nodiscard]] Platform::Task<Data::ReceiverTypes> Send(
      std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> connection) override;
  [[nodiscard]] Platform::Task<Data::ReceiverTypes> Send(
      std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> connection) override;

 private:
  // A receiver's role: success for an existing role; failed (the value still the role) for a
  // contact just made a member, with the temporary code only its invitation carries.
  struct Receiver {
    Data::TryResult<std::shared_ptr<DbMemberRoleMaster>> role;
    std::string code;
  };
  [[nodiscard]] Platform::Task<Receiver> ConfirmAsMember(std::int64_t memberRoleID);
  // The sender's part of both kinds: send date, sender's status, the row's status; answers the
  // sender's role.
  [[nodiscard]] Platform::Task<std::shared_ptr<DbMemberRoleMaster>> SendBase(
      std::shared_ptr<Client::IDbPendConnection> connection);
  // Whether an invitation e-mail went to that receiver.
  [[nodiscard]] Platform::Task<bool> SendInvite(Receiver toRole, std::shared_ptr<Client::IDbPendConnection> invite);
  // The address a contact's invitation goes to; ArgumentException when it has none that is valid.
  // Other ids pass.
  void CheckInvitable(std::int64_t memberRoleID) const;
  // Forgets the contact's temporary id and any member made for it.
  void ForgetTempID(std::int64_t memberRoleID);
  [[nodiscard]] std::optional<UnfinishedMember> FindUnfinished(
      const std::shared_ptr<Data::DeviceContact>& contact) const;
  void RememberUnfinished(const std::shared_ptr<Data::DeviceContact>& contact, const UnfinishedMember& member);
  // --- end of sending ---

  // --- screen hooks (MemberManagerHooks.cpp) ---
  [[nodiscard]] double NextChance();
  // Whether the role answers connections by itself (see OnScreenCleanup).
  [[nodiscard]] static bool IsTestAccount(const DbMemberRoleMaster& role, const std::string& suffix);
  // Whether a test account declines the connection: a refused sphere, else the chance.
  [[nodiscard]] bool Refuses(const Client::IDbSphereAssociated& connection);

  std::mutex chanceMutex_;
  ChanceSource chance_;

  // --- member deactivation (MemberManagerDeactivate.cpp; continues on workers) ---
 public:
  // Takes the account out of the network. For each of its active roles, ascending ids: every
  // pending request and suggestion (incoming requests, outgoing requests, incoming suggestions,
  // outgoing suggestions) cancelled by the role; each connection of status Active ended: one to
  // a child organisation (IsToChild) by deactivating that organisation's account first, whole,
  // any other on both sides (the other role's mirror row, then the role's own); a missing
  // mirror row is warned about and the role's own row still ends; the role taken out of each of
  // its projects (concurrently); then the role Inactive with everything below it. Last, once
  // the client's column updates have reached the service, the account Inactive. Each account
  // is deactivated once per call, so child marks that form a cycle end. Fails with the first
  // failing step, or with the error of the first column update the client reports failed
  // before the account's status (whichever row it was); what was done stays, and the account
  // keeps its status. An account without roles only becomes Inactive.
  [[nodiscard]] Platform::Task<> Deactivate(std::shared_ptr<DbMemberData> account) override;

 private:
  // The accounts this deactivation has reached (one step at a time, never concurrently).
  using ReachedAccounts = std::shared_ptr<std::vector<std::int64_t>>;
  [[nodiscard]] Platform::Task<> DeactivateAccount(std::shared_ptr<DbMemberData> account, ReachedAccounts reached);
  [[nodiscard]] Platform::Task<> DeactivateRole(std::shared_ptr<DbMemberRoleMaster> role, ReachedAccounts reached);
  // --- end of member deactivation ---

  std::shared_ptr<IRowCacheLoader> caches_;
  std::shared_ptr<Client::KelvoraClient> client_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::atomic<std::int64_t> currRoleID_{DbMemberRoleMaster::None};
  std::atomic<bool> adminMode_{false};
};

}  // namespace Kelvora::App

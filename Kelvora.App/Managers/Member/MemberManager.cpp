/*
 * Hands out member accounts and roles as shared objects, loads the tables they depend on, and
 * writes new accounts with their roles. A lookup tries the in-memory maps in State first, then
 * asks the client and puts what it answers into the maps. Account creation runs CreateTempData,
 * CreateTempRole as often as needed, then InsertTempMember, which goes through InsertMember and
 * InsertRole. Coroutines copy client_ and state_ before their first await or receive them as
 * parameters, and locks are confined to blocks without an await. UpdateCaches must have run before
 * GetMembership can answer.
 */
#include "Kelvora.App/Managers/Member/MemberManager.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

using Client::Condition;
using Client::ConditionOp;
using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberEmails;
using Client::Tables::DbPermissionsMaster;
using DbMemberData = AppManager::MemberManager::DbMemberData;
using DbMemberRoleMaster = AppManager::MemberManager::DbMemberRoleMaster;
using DbMembershipTypes = AppManager::MemberManager::DbMembershipTypes;
using RoleList = AppManager::MemberManager::RoleList;

namespace {

// Used on both the held and the searched path of GetRoles, so callers see one order whichever path
// answered. Entries must not be null.
void SortByID(RoleList& roles) {
  std::sort(roles.begin(), roles.end(),
            [](const auto& a, const auto& b) { return a->MemberRoleID() < b->MemberRoleID(); });
}

}  // namespace

// caches_ is declared before client_ and so is initialised first; the test in the initialiser lets
// a null loader reach the throw below instead of being dereferenced.
AppManager::MemberManager::MemberManager(std::shared_ptr<IRowCacheLoader> caches)
    : caches_(std::move(caches)), client_(caches_ ? caches_->Client() : nullptr) {
  if (!caches_) throw Platform::ArgumentNullException("caches");
}

// Leaves caches_ null, which is the state UpdateCaches tests for.
AppManager::MemberManager::MemberManager(std::shared_ptr<Client::KelvoraClient> client) : client_(std::move(client)) {
  if (!client_) throw Platform::ArgumentNullException("client");
}

AppManager::MemberManager::~MemberManager() = default;

Platform::Task<> AppManager::MemberManager::UpdateCaches() {
  if (!caches_) throw Platform::InvalidOperationException("The member manager was made without a cache loader.");
  auto caches = caches_;
  auto state = state_;
  // Each task is made before its await (no temporaries in an await that may throw).
  auto loading = caches->GetUpdatedCache<DbMembershipTypes>(true, nullptr, true);
  auto membership = co_await Client::Utilities::ReleaseContext(std::move(loading));
  // NotSelected doubles as "no type seen yet", so the first row always replaces it and later rows
  // only when smaller: keys 3, 1, 2 end with 1. An empty table leaves NotSelected.
  auto defaultType = DbMembershipTypes::NotSelected;
  std::vector<std::int32_t> orgKeys;
  for (const auto& [key, row] : membership->Snapshot()) {
    const auto type = static_cast<DbMembershipTypes::Keys>(key);
    if (defaultType == DbMembershipTypes::NotSelected || type < defaultType) defaultType = type;
    if (row->IsOrg()) orgKeys.push_back(static_cast<std::int32_t>(key));
  }
  // Sorted so that the condition's key list does not depend on the order in which the snapshot
  // yields its rows.
  std::sort(orgKeys.begin(), orgKeys.end());
  auto orgOnly = Condition::Create(DbMemberData::MembershipTypeColumn(), orgKeys, ConditionOp::Equal, false);
  {
    // The three values come from one load and are swapped in together. The lock ends before the
    // next await, because a std::mutex must be released by the thread that took it and the
    // coroutine may resume on another.
    std::lock_guard lock(state->cachesMutex);
    state->membershipCache = std::move(membership);
    state->defaultMembershipType = defaultType;
    state->memberOrgOnlyCondition = std::move(orgOnly);
  }
  // From here on a failure fails the task but leaves the membership types just stored in use. The
  // suggestions are requested only after the requests have loaded.
  auto requests = caches->GetUpdatedCache<Client::Tables::DbRequestedConnectionsMaster>(false, nullptr, true);
  co_await Client::Utilities::ReleaseContext(std::move(requests));
  auto suggestions = caches->GetUpdatedCache<Client::Tables::DbSuggestedConnectionsMaster>(false, nullptr, true);
  co_await Client::Utilities::ReleaseContext(std::move(suggestions));
}

// --- the signed-in role ---

bool AppManager::MemberManager::SignedIn() const { return currRoleID_.load() != DbMemberRoleMaster::None; }

namespace {

[[noreturn]] void ThrowNotSignedIn() {
  throw Platform::InvalidOperationException("Attempted to access signed-in member when no member is signed in.");
}

}  // namespace

std::shared_ptr<DbMemberRoleMaster> AppManager::MemberManager::Current() const {
  // Read once, so the test and the lookup use the same id even when the signed-in role changes in
  // between. The lookup never loads: a role that is not in the map is an error here.
  const auto id = currRoleID_.load();
  if (id == DbMemberRoleMaster::None) ThrowNotSignedIn();
  auto role = state_->memberRolesCache.TryGet(id);
  if (!role)
    throw Platform::InvalidOperationException(Platform::Format("The signed-in member role {0} is not held.", id));
  return role;
}

std::shared_ptr<DbMemberData> AppManager::MemberManager::CurrentData() const {
  const auto id = currRoleID_.load();
  if (id == DbMemberRoleMaster::None) ThrowNotSignedIn();
  // The member number is taken from the role id itself, so this works without the role row being
  // held.
  const auto member = DbMemberRoleMaster::GetMember(id);
  auto account = state_->memberDataCache.TryGet(member);
  if (!account) {
    throw Platform::InvalidOperationException(Platform::Format("The signed-in member {0} is not held.", member));
  }
  return account;
}

// --- membership types ---

std::shared_ptr<DbMembershipTypes> AppManager::MemberManager::GetMembership(std::int32_t key) const {
  std::shared_ptr<Data::RowCache<DbMembershipTypes>> cache;
  {
    // Only the pointer is copied under the lock. The copy keeps this cache alive for the lookup
    // below even if UpdateCaches replaces it meanwhile.
    std::lock_guard lock(state_->cachesMutex);
    cache = state_->membershipCache;
  }
  if (!cache) throw Platform::InvalidOperationException("The membership types have not been loaded.");
  return cache->Get(key);
}

Client::ConditionPtr AppManager::MemberManager::MemberOrgOnlyCondition() const {
  std::lock_guard lock(state_->cachesMutex);
  return state_->memberOrgOnlyCondition;
}

// Lasts until the next UpdateCaches, which overwrites it with the condition built from the
// organisation types.
void AppManager::MemberManager::SetMemberOrgOnlyCondition(Client::ConditionPtr condition) {
  std::lock_guard lock(state_->cachesMutex);
  state_->memberOrgOnlyCondition = std::move(condition);
}

// --- accounts and roles ---

bool AppManager::MemberManager::IsTempMember(std::int64_t member) const {
  std::lock_guard lock(state_->tempIDsMutex);
  return state_->tempMemberIDs.contains(member);
}

Platform::Task<Data::TryResult<std::shared_ptr<DbMemberData>>> AppManager::MemberManager::TryGetData(
    std::int64_t member) {
  // Temporary numbers exist only in tempMemberIDs, so asking the service for one would be
  // pointless.
  if (member == DbMemberData::None || IsTempMember(member)) co_return false;
  // GetRow takes the map by reference; this copy keeps the map alive until the load has finished.
  auto state = state_;
  co_return co_await GetRow(state->memberDataCache, member);
}

Platform::Task<std::shared_ptr<DbMemberData>> AppManager::MemberManager::GetData(std::int64_t member) {
  auto found = co_await TryGetData(member);
  // Reached only for None and temporary numbers. A missing row has already thrown from GetRow,
  // with the text made by NotFound.
  if (!found) throw Platform::KeyNotFoundException(Platform::Format("No member with ID {0} was found.", member));
  co_return found.value;
}

Platform::Task<Data::TryResult<std::shared_ptr<DbMemberRoleMaster>>> AppManager::MemberManager::TryGetRole(
    std::int64_t memberRoleID) {
  if (memberRoleID == DbMemberRoleMaster::None) co_return false;
  auto state = state_;
  co_return co_await GetRow(state->memberRolesCache, memberRoleID);
}

Platform::Task<std::shared_ptr<DbMemberRoleMaster>> AppManager::MemberManager::GetRole(std::int64_t memberRoleID) {
  auto found = co_await TryGetRole(memberRoleID);
  // Only None gets here; for a role without a row GetRow throws first, and its text speaks of
  // member data because both maps share NotFound.
  if (!found) {
    throw Platform::KeyNotFoundException(Platform::Format("No member role with ID {0} was found.", memberRoleID));
  }
  co_return found.value;
}

Platform::Task<Data::TryResult<std::shared_ptr<DbMemberRoleMaster>>> AppManager::MemberManager::TryGetRole(
    const std::string& email) {
  const std::string address = Utilities::ToLower(email);
  auto client = client_;
  auto state = state_;
  // Roles are tried one after another and the first match ends the search. Stored addresses are
  // compared as they are, so one stored with capitals is missed here and left to the
  // case-insensitive search below.
  for (const auto& role : state->memberRolesCache.Snapshot()) {
    const auto emails = role->MemberEmailsList();
    if (!emails) continue;
    const auto active = co_await Client::Utilities::ReleaseContext(emails->TypedGetActive());
    for (const auto& row : active) {
      if (row->Email() && *row->Email() == address) co_return role;
    }
  }
  // Typed text is a LIKE pattern only after escaping: "%" or "_" must not match other addresses.
  auto byAddress = Condition::Make(DbMemberEmails::EmailColumn(),
                                   Client::Utilities::ToSqlString(Client::Utilities::EscapeLikePattern(address)),
                                   ConditionOp::ILike);
  auto search = SearchRoles(client, state, DbMemberEmails::GetParentCondition() & byAddress);
  auto found = co_await Client::Utilities::ReleaseContext(std::move(search));
  if (found.empty()) co_return false;
  // When several roles match, the first in the service's order wins.
  co_return found.front();
}

Platform::Task<RoleList> AppManager::MemberManager::GetRoles(std::shared_ptr<DbMemberData> account) {
  if (!account) throw Platform::ArgumentNullException("account");
  auto state = state_;
  {
    // Must come before the map is consulted: roles made by CreateTempRole are in tempDataRoles
    // only until they are inserted. They are answered in creation order, as a copy taken under the
    // lock.
    std::lock_guard lock(state->tempDataMutex);
    if (state->tempData && state->tempData->Equals(account.get())) co_return state->tempDataRoles;
  }
  const auto member = account->RowID();
  RoleList held;
  for (auto& role : state->memberRolesCache.Snapshot()) {
    if (role->GetMember() == member) held.push_back(std::move(role));
  }
  // The count decides whether the held roles are the whole set. With a RoleQuantity of 3 and two
  // held, the search runs; with 0 and none held, an empty list is answered without one.
  if (static_cast<std::int64_t>(held.size()) == account->RoleQuantity()) {
    SortByID(held);
    co_return held;
  }
  auto search =
      SearchRoles(client_, state, Client::WhereQuery::From(DbMemberData::GetRoleQuery(member, ConditionOp::Equal)));
  auto roles = co_await Client::Utilities::ReleaseContext(std::move(search));
  SortByID(roles);
  co_return roles;
}

Platform::Task<RoleList> AppManager::MemberManager::GetRoles(std::vector<std::int64_t> memberRoleIDs) {
  auto client = client_;
  auto state = state_;
  RoleList roles;
  std::vector<std::int64_t> missing;
  // For ids 4200, 4201, 4300 with 4201 not held, the result is 4200, 4300, 4201. A held id given
  // twice is answered twice, and an empty list returns without a search.
  for (const auto id : memberRoleIDs) {
    if (auto role = state->memberRolesCache.TryGet(id)) {
      roles.push_back(std::move(role));
    } else {
      missing.push_back(id);
    }
  }
  if (missing.empty()) co_return roles;
  auto search = SearchRoles(client, state,
                            Client::WhereQuery::From(Condition::Create(DbMemberRoleMaster::MemberRoleIDColumn(),
                                                                       missing, ConditionOp::Equal, false)));
  auto fetched = co_await Client::Utilities::ReleaseContext(std::move(search));
  roles.insert(roles.end(), fetched.begin(), fetched.end());
  co_return roles;
}

Platform::Task<RoleList> AppManager::MemberManager::GetRoles(Client::WhereQueryPtr query) {
  return SearchRoles(client_, state_, std::move(query));
}

// Static, with client and state passed by value, so the running search does not depend on the
// manager object. The role lookups by address, account, id list and query all end here.
Platform::Task<RoleList> AppManager::MemberManager::SearchRoles(std::shared_ptr<Client::KelvoraClient> client,
                                                                std::shared_ptr<State> state,
                                                                Client::WhereQueryPtr query) {
  auto searching = client->SearchRows<DbMemberRoleMaster>(std::move(query), true);
  auto rows = co_await Client::Utilities::ReleaseContext(std::move(searching));
  RoleList roles;
  roles.reserve(rows.size());
  // A role the map holds stays the one object of its key: the search's copy is dropped.
  for (auto& row : rows) {
    // Read before the row is moved, since the order in which call arguments are evaluated is not
    // fixed.
    const auto id = row->MemberRoleID();
    roles.push_back(state->memberRolesCache.GetOrAdd(id, std::move(row)));
  }
  co_return roles;
}

// --- the account being created ---

std::shared_ptr<DbMemberData> AppManager::MemberManager::CreateTempData(std::shared_ptr<DbMemberRoleMaster>& firstRole,
                                                                        DbStatusMasterKeys dataStatus) {
  auto account = DbMemberData::Create(dataStatus);
  DbMembershipTypes::Keys defaultType;
  {
    // The two locks are taken one after the other, never nested, so no lock order has to be kept
    // between them.
    std::lock_guard lock(state_->cachesMutex);
    defaultType = state_->defaultMembershipType;
  }
  account->SetMembershipType(static_cast<std::int32_t>(defaultType));
  {
    std::lock_guard lock(state_->tempDataMutex);
    if (state_->tempData) {
      Platform::Log::Warning(
          Platform::Format("{0} has not been called, overwriting existing temporary member data", "InsertTempMember"));
    }
    state_->tempData = account;
    // The old roles belonged to the account being replaced and would otherwise be inserted under
    // the new one.
    state_->tempDataRoles.clear();
  }
  // Called after the block above has closed, because CreateTempRole takes the same non-recursive
  // mutex.
  firstRole = CreateTempRole(DbStatusMasterKeys::Active);
  return account;
}

std::shared_ptr<DbMemberRoleMaster> AppManager::MemberManager::CreateTempRole(DbStatusMasterKeys status) {
  // Held from the test to the append, so the role cannot land in the list of an account that
  // replaced the tested one.
  std::lock_guard lock(state_->tempDataMutex);
  if (!state_->tempData) {
    throw Platform::InvalidOperationException(
        Platform::Format("Attempted to add a temporary role when {0} has not been called.", "CreateTempData"));
  }
  auto role = DbMemberRoleMaster::Create(*client_, DbMemberRoleMaster::None, status);
  state_->tempDataRoles.push_back(role);
  return role;
}

Platform::Task<> AppManager::MemberManager::InsertTempMember() {
  auto client = client_;
  auto state = state_;
  std::shared_ptr<DbMemberData> account;
  RoleList roles;
  {
    // The writes work on these copies, so every role must be added before this call; the temporary
    // list is cleared once they succeed.
    std::lock_guard lock(state->tempDataMutex);
    account = state->tempData;
    roles = state->tempDataRoles;
  }
  if (!account) {
    throw Platform::InvalidOperationException(
        "Attempted to insert a temporary member when CreateTempData has not been called.");
  }
  co_await Client::Utilities::ReleaseContext(
      InsertMember(std::move(client), std::move(state), std::move(account), std::move(roles)));
}

Platform::Task<> AppManager::MemberManager::InsertMember(std::shared_ptr<Client::KelvoraClient> client,
                                                         std::shared_ptr<State> state,
                                                         std::shared_ptr<DbMemberData> account, RoleList roles) {
  // A retry after a failure writes only what is not written yet.
  if (!account->PKeySet()) {
    // Set before the insert so that the count travels with the new row.
    account->SetRoleQuantity(static_cast<std::int32_t>(roles.size()));
    co_await Client::Utilities::ReleaseContext(client->Insert(account));
  }
  // The number exists only once the account row is written, which is why the account insert is
  // awaited before any role gets its id.
  const auto member = account->RowID();
  state->memberDataCache.GetOrAdd(member, account);
  std::vector<Platform::Task<>> inserts;
  for (std::size_t i = 0; i < roles.size(); ++i) {
    const auto& role = roles[i];
    // Skipping keeps the position i, so a retry gives each role its earlier id. If roles 0 and 2
    // of member 42 were written and role 1 failed, the retry writes just CreateID(42, 1), under
    // which InsertRole may find a permission set already made.
    if (role->FireEvents()) continue;  // written by an earlier attempt
    const auto index = static_cast<std::int32_t>(i);
    // Must precede InsertRole, which uses the id as its key.
    role->SetMemberRoleID(DbMemberRoleMaster::CreateID(member, index));
    if (!role->RoleName() || role->RoleName()->empty()) role->SetRoleName(Platform::Format("Role {0}", index));
    inserts.push_back(InsertRole(client, state, role));
  }
  // A failed insert throws here, so the cleanup below is skipped and the temporary account remains
  // for a retry.
  co_await Client::Utilities::ReleaseContext(Platform::WhenAll(std::move(inserts)));
  std::lock_guard lock(state->tempDataMutex);
  // Compared by pointer: if CreateTempData started another account during the writes, that one is
  // left alone.
  if (state->tempData == account) {
    state->tempData = nullptr;
    state->tempDataRoles.clear();
  }
}

Platform::Task<> AppManager::MemberManager::InsertRole(std::shared_ptr<DbMemberRoleMaster> role) {
  return InsertRole(client_, state_, std::move(role));
}

// The order is permission set, role row, then map entry: the role row carries the set's id, and
// the map receives only roles that were written.
Platform::Task<> AppManager::MemberManager::InsertRole(std::shared_ptr<Client::KelvoraClient> client,
                                                       std::shared_ptr<State> state,
                                                       std::shared_ptr<DbMemberRoleMaster> role) {
  if (!role) throw Platform::ArgumentNullException("role");
  const auto id = role->MemberRoleID();
  const auto duplicate = [id] {
    return Platform::ArgumentException(
        Platform::Format("An item with the same key has already been added. Key: {0}", id));
  };
  // Checked first too, so that a role the map already holds sends nothing.
  if (state->memberRolesCache.ContainsKey(id)) throw duplicate();
  // A value means an earlier attempt wrote a permission set for this id but not the role, so that
  // set is used instead of inserting a second one.
  std::optional<std::int64_t> written;
  {
    std::lock_guard lock(state->tempDataMutex);
    if (const auto found = state->unusedPermissions.find(id); found != state->unusedPermissions.end())
      written = found->second;
  }
  if (written) {
    role->SetPermissionsID(*written);
  } else {
    auto permissions = Client::DbRow::Create<DbPermissionsMaster>(DbStatusMasterKeys::Active);
    permissions->SetEveryoneFlags(Client::PermissionsFlags::View);
    co_await Client::Utilities::ReleaseContext(client->Insert(permissions));
    role->SetPermissionsID(permissions->RowID());
    // Noted before the role's insert starts, so the set can be found again if that insert fails.
    std::lock_guard lock(state->tempDataMutex);
    state->unusedPermissions[id] = permissions->RowID();
  }
  co_await Client::Utilities::ReleaseContext(client->Insert(role));
  {
    // Reached only when the role was written; from then on the set belongs to it and must not be
    // handed out again.
    std::lock_guard lock(state->tempDataMutex);
    state->unusedPermissions.erase(id);
  }
  // Checked again because another caller may have added the same id while the inserts were
  // awaited. By then the role row has been sent.
  if (!state->memberRolesCache.TryAdd(id, role)) throw duplicate();
}

// --- temporary ids of contacts ---

std::int64_t AppManager::MemberManager::CreateTempID(std::shared_ptr<Data::DeviceContact> contact) {
  if (!contact) throw Platform::ArgumentNullException("contact");
  // Covers both the search for a free number and its use, so two callers cannot pick the same one.
  std::lock_guard lock(state_->tempIDsMutex);
  std::int64_t member = -2;
  while (state_->tempMemberIDs.contains(member)) --member;
  state_->tempMemberIDs.emplace(member, std::move(contact));
  return DbMemberRoleMaster::CreateID(member, 0);
}

std::shared_ptr<Data::DeviceContact> AppManager::MemberManager::GetContactFromTempID(std::int64_t memberRoleID) const {
  std::lock_guard lock(state_->tempIDsMutex);
  // Undoes CreateID from CreateTempID to get back to the map's key; an unknown id answers null.
  const auto found = state_->tempMemberIDs.find(DbMemberRoleMaster::GetMember(memberRoleID));
  return found == state_->tempMemberIDs.end() ? nullptr : found->second;
}

// Numbering starts at -2 again afterwards, so an id given out earlier may then name a different
// contact and must not be kept.
void AppManager::MemberManager::ClearTempIDs() {
  std::lock_guard lock(state_->tempIDsMutex);
  state_->tempMemberIDs.clear();
  state_->unfinishedMembers.clear();
}

// Builds the exception without throwing it; GetRow throws it for accounts and roles alike.
Platform::KeyNotFoundException AppManager::MemberManager::NotFound(std::int64_t pKey) {
  return Platform::KeyNotFoundException(Platform::Format("Member data with ID {0} not found.", pKey));
}

// GetPending starts one of these per index row and drops the null results, so one missing master
// does not fail the whole list. masterType is used after the await and must outlive the task.
Platform::Task<std::shared_ptr<Client::DbRow>> AppManager::MemberManager::LoadMaster(
    std::shared_ptr<Client::KelvoraClient> client, const Client::RowType& masterType, std::int64_t indexID,
    std::int64_t pendID) {
  std::shared_ptr<Client::DbRow> master;
  bool missing = false;
  try {
    master = co_await Client::Utilities::ReleaseContext(client->GetRow(masterType, pendID, true));
  } catch (const Platform::KeyNotFoundException&) {
    missing = true;
  }
  // A cached master row answers whatever its status.
  if (missing || !master || !master->IsActive()) {
    Platform::Log::Warning(Platform::Format("Skipped pending index row {0}: its {1} {2} is missing or inactive.",
                                            indexID, masterType.Name(), pendID));
    co_return nullptr;
  }
  co_return master;
}

}  // namespace Kelvora::App

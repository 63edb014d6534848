/*
 * Keeps the service's tables cached in memory and on disk, and answers lookups by screen, field
 * name and hashtag from them. UpdateCaches runs the start loads in order and then builds the maps
 * from names to keys. LoadCache finds, reads or creates a table's cache, registers it with the
 * client and has Refresh bring it up to date; for a cache read from a file, that means fetching
 * the rows changed since the previous start. stateMutex_ guards the published maps and the clock,
 * registeredMutex_ the list of registered caches, and hashtagMutex_ makes finding or creating a
 * hashtag one step.
 */
#include "Kelvora.App/Managers/Database/DatabaseManager.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/IDbDated.h"
#include "Kelvora.Client/Tables/DbCountryMaster.h"
#include "Kelvora.Client/Tables/DbFeatureCategories.h"
#include "Kelvora.Client/Tables/DbHelpMaster.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbStateMaster.h"
#include "Kelvora.Client/Tables/DbStoryMaster.h"
#include "Kelvora.Client/Tables/DbTimeZoneMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

using Client::Condition;
using Client::ConditionOp;
using Client::DbStatusMasterKeys;
using Client::WhereQuery;
using Client::WhereQueryPtr;
using Client::Tables::DbESRBMaster;
using Client::Tables::DbFeatureMaster;
using Client::Tables::DbFieldMaster;
using Client::Tables::DbHashtagMaster;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbRelationReputationCategories;
using Client::Tables::DbZipCodes;

namespace {

// A given transport takes precedence; with null the client talks to the service at
// Settings::BaseApiUrl.
std::shared_ptr<Client::KelvoraClient> MakeClient(std::shared_ptr<Client::HttpTransport> transport) {
  if (transport) return std::make_shared<Client::KelvoraClient>(std::move(transport));
  return std::make_shared<Client::KelvoraClient>(Settings::BaseApiUrl());
}

}  // namespace

// openedTime_ is taken here, before any load, and is what SaveOpenedTime writes; lastOpenedTime_
// is the value an earlier run left in that file. Rows that change while this run is loading are
// therefore stamped after the saved time and are fetched by the next start.
AppManager::DatabaseManager::DatabaseManager(std::shared_ptr<Client::HttpTransport> transport)
    : client_(MakeClient(std::move(transport))), openedTime_(Platform::DateTime::Now()) {
  Client::KelvoraClient::SetLogger(std::make_shared<Logger>());
  if (!FileUtils::Deserialize(Settings::LastOpenedTimeFile, lastOpenedTime_)) {
    // Unknown: every row counts as changed. UTC, so that the literal needs no zone shift.
    lastOpenedTime_ = Platform::DateTime(0, Platform::DateTimeKind::Utc);
  }
}

AppManager::DatabaseManager::~DatabaseManager() = default;

void AppManager::DatabaseManager::Logger::Log(std::string_view message) { Platform::Log::Info(message); }

Platform::Task<> AppManager::DatabaseManager::UpdateCaches() {
  // Strictly one after another; a retry starts at the first load that did not finish.
  for (int step = loadsDone_.load(); step < kStartLoads; step = loadsDone_.load()) {
    co_await Client::Utilities::ReleaseContext(RunStartLoad(step));
    // Reached when the load has finished without throwing. If step 3 throws, the counter stays at
    // 3, and the next call runs step 3 again without repeating 0 to 2. Once all loads are done, a
    // further call just rebuilds the maps.
    loadsDone_.store(step + 1);
  }
  // The maps are built outside the lock and published by one pointer swap. A lookup that took the
  // old maps keeps using them whole and never sees a half-built set.
  auto maps = BuildMaps();
  std::lock_guard lock(stateMutex_);
  maps_ = std::move(maps);
}

namespace {

// Awaits a cache load and keeps its cache in `field` (under `mutex`); null `field`: the cache
// lives on in the client's registry only.
template <typename T>
Platform::Task<> Keep(std::mutex& mutex, std::shared_ptr<Data::RowCache<T>>* field,
                      Platform::Task<std::shared_ptr<Data::RowCache<T>>> load) {
  // Awaited before the lock is taken: a std::mutex must be unlocked by the thread that locked it,
  // and a coroutine may resume on another thread.
  auto cache = co_await Client::Utilities::ReleaseContext(std::move(load));
  if (field == nullptr) co_return;
  std::lock_guard lock(mutex);
  *field = std::move(cache);
}

}  // namespace

// Starts one load and returns its task. The order of the cases matters: step 1 reads the feature
// cache that step 0 has stored, and BuildMaps needs both.
Platform::Task<> AppManager::DatabaseManager::RunStartLoad(int step) {
  using namespace Client::Tables;
  auto& m = stateMutex_;
  switch (step) {
    case 0: {
      // Selects the feature with key 1, which BuildMaps takes as the app feature, together with
      // the features of the Screen category.
      auto query =
          WhereQuery::From(Client::DbRow::GetPKeyCondition<DbFeatureMaster>(1)) |
          Condition::Make(DbFeatureMaster::FeatureCategoryColumn(),
                          Client::Utilities::ToSqlString(DbFeatureCategories::Keys::Screen), ConditionOp::Equal);
      return Keep(m, &featureCache_, GetUpdatedCache<DbFeatureMaster>(true, std::move(query), true));
    }
    case 1: {
      // Fields are asked for by the ids the loaded features list. The set drops repeats: a field
      // listed by two features is requested once.
      std::set<std::int64_t> ids;
      for (const auto& [key, feature] : featureCache_->Snapshot()) {
        if (!feature->FieldIDList()) continue;
        for (const std::int64_t id : feature->FieldIDList()->Snapshot()) ids.insert(id);
      }
      auto query = WhereQuery::From(Condition::Create(DbFieldMaster::RowIDColumn(), ids, ConditionOp::Equal, false));
      return Keep(m, &fieldCache_, GetUpdatedCache<DbFieldMaster>(true, std::move(query), true));
    }
    case 2:
      return Keep(m, &esrbCache_, GetUpdatedCache<DbESRBMaster>(true, nullptr, true));
    case 3:
      return Keep(m, &relRepCatCache_, GetUpdatedCache<DbRelationReputationCategories>(true, nullptr, true));
    case 4:
      // GetHashtagOrDefault searches the service for a name this cache does not hold, so the cache
      // need not be complete.
      return Keep(m, &hashtagCache_, GetUpdatedCache<DbHashtagMaster>(false, nullptr, true));
    // These live on in the client's registry of row caches only.
    case 5:
      return Keep<DbHelpMaster>(m, nullptr, GetUpdatedCache<DbHelpMaster>(false, nullptr, true));
    case 6:
      return Keep<DbPermissionsMaster>(m, nullptr, GetUpdatedCache<DbPermissionsMaster>(false, nullptr, true));
    case 7:
      return Keep<DbNeedMaster>(m, nullptr, GetUpdatedCache<DbNeedMaster>(false, nullptr, true));
    case 8:
      return Keep<DbStoryMaster>(m, nullptr, GetUpdatedCache<DbStoryMaster>(false, nullptr, true));
    case 9:
      return Keep<DbStateMaster>(m, nullptr, GetUpdatedCache<DbStateMaster>(false, nullptr, true));
    case 10:
      return Keep<DbCountryMaster>(m, nullptr, GetUpdatedCache<DbCountryMaster>(false, nullptr, true));
    // Takes step 11 and anything above it. A new load needs its own case before this one and a
    // matching kStartLoads, or this table is loaded in its place.
    default:
      return Keep<DbTimeZoneMaster>(m, nullptr, GetUpdatedCache<DbTimeZoneMaster>(false, nullptr, true));
  }
}

// Works in two passes: features are matched to screens by name, then each field is filed under the
// app or under the screens of the features it lists. It dereferences the feature and field caches
// without a null check, so the first two start loads must have finished.
std::shared_ptr<const AppManager::DatabaseManager::Maps> AppManager::DatabaseManager::BuildMaps() const {
  auto maps = std::make_shared<Maps>();
  std::map<std::string, ScreenName, std::less<>> screensByName;
  for (const auto& entry : PlatformEnumNames(ScreenName{})) screensByName.emplace(entry.name, entry.value);
  const auto features = featureCache_->Snapshot();
  std::map<std::int64_t, ScreenName> screenOfFeature;
  for (const auto& [key, feature] : features) {
    if (key == 1) {
      maps->appFeature = feature;
      continue;
    }
    const auto screen = screensByName.find(feature->Name().value_or(""));
    if (screen == screensByName.end()) continue;  // another feature
    // The first feature with a screen's name keeps the screen. If features 5 and 9 both carry it
    // and 5 comes first, 9 is logged and gets no entry in screenOfFeature, so fields that list
    // only 9 are mapped nowhere.
    if (maps->screenFeatures.try_emplace(screen->second, key).second) {
      screenOfFeature.emplace(key, screen->second);
    } else {
      Platform::Log::Warning(Platform::Format("Feature {0} skipped: screen {1} already has feature {2}.", key,
                                              screen->first, maps->screenFeatures[screen->second]));
    }
  }
  if (!maps->appFeature) Platform::Log::Warning("The feature catalogue has no app feature (key 1).");
  // Holds the keys of all loaded features, including those matched to no screen. A field that
  // lists such a feature is passed over silently; the warning below is for features that were not
  // loaded.
  std::set<std::int64_t> featureKeys;
  for (const auto& [key, feature] : features) featureKeys.insert(key);

  for (const auto& [key, field] : fieldCache_->Snapshot()) {
    if (!field->FeatureMasterIDList()) continue;
    const std::string name = field->Name().value_or("");
    for (const std::int64_t featureID : field->FeatureMasterIDList()->Snapshot()) {
      if (!featureKeys.contains(featureID)) {
        Platform::Log::Warning(
            Platform::Format("Field {0} ({1}) names feature {2}, which is not loaded.", key, name, featureID));
      } else if (featureID == 1 && maps->appFeature) {
        // The first field with a name wins among the app fields. The key comparison keeps the log
        // quiet when one field lists the app feature twice.
        const auto [at, added] = maps->appFields.try_emplace(name, key);
        if (!added && at->second != key) {
          Platform::Log::Warning(
              Platform::Format("Field {0} skipped: the app field \"{1}\" is field {2}.", key, name, at->second));
        }
      } else if (const auto screen = screenOfFeature.find(featureID); screen != screenOfFeature.end()) {
        // Here the later field replaces the earlier one, unlike the app fields above: if fields 12
        // and 30 share a name on one screen and 30 comes last, the name leads to 30.
        maps->screenFields[screen->second].insert_or_assign(name, key);
      }
    }
  }
  return maps;
}

// The caller gets shared ownership, so its iterators stay valid even if UpdateCaches publishes new
// maps meanwhile. The result is never null: before the first build it is an empty set of maps, and
// lookups end in NotMapped.
std::shared_ptr<const AppManager::DatabaseManager::Maps> AppManager::DatabaseManager::TheMaps() const {
  std::lock_guard lock(stateMutex_);
  if (maps_) return maps_;
  static const auto none = std::make_shared<const Maps>();  // before the load: nothing is mapped
  return none;
}

namespace {

Platform::KeyNotFoundException NotMapped(std::string_view what) {
  return Platform::KeyNotFoundException(
      Platform::Format("The given key '{0}' was not present in the dictionary.", what));
}

// The vector belongs to the caller, but its elements are the cached row objects themselves. A
// cache that is not loaded yet gives an empty vector.
template <typename T>
std::vector<std::shared_ptr<T>> RowsOf(const std::shared_ptr<Data::RowCache<T>>& cache) {
  std::vector<std::shared_ptr<T>> rows;
  if (!cache) return rows;
  for (auto& [key, row] : cache->Snapshot()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace

std::vector<std::shared_ptr<DbESRBMaster>> AppManager::DatabaseManager::Ratings() const {
  std::lock_guard lock(stateMutex_);
  return RowsOf(esrbCache_);  // the cache is ordered by key
}

std::vector<std::shared_ptr<DbRelationReputationCategories>> AppManager::DatabaseManager::RelRepCategories() const {
  std::lock_guard lock(stateMutex_);
  return RowsOf(relRepCatCache_);
}

// The lookups throw before anything starts, as IDatabaseManager promises.
Platform::Task<std::shared_ptr<DbFieldMaster>> AppManager::DatabaseManager::GetAppField(const std::string& fieldName) {
  const auto maps = TheMaps();
  const auto found = maps->appFields.find(fieldName);
  if (found == maps->appFields.end()) throw NotMapped(fieldName);
  // The maps hold keys, not rows, so the row itself comes from the client. This method has no
  // co_await, which is why NotMapped is thrown at the call and not when the task is awaited.
  return client_->GetRow<DbFieldMaster>(found->second, true);
}

Platform::Task<std::shared_ptr<DbFieldMaster>> AppManager::DatabaseManager::GetField(ScreenName screen,
                                                                                     const std::string& fieldName) {
  const auto maps = TheMaps();
  const auto fields = maps->screenFields.find(screen);
  // An unmapped screen and an unknown field on a mapped screen give the same error, naming both as
  // screen/field.
  if (fields == maps->screenFields.end()) throw NotMapped(Platform::ToString(screen) + "/" + fieldName);
  const auto found = fields->second.find(fieldName);
  if (found == fields->second.end()) throw NotMapped(Platform::ToString(screen) + "/" + fieldName);
  return client_->GetRow<DbFieldMaster>(found->second, true);
}

Platform::Task<std::shared_ptr<DbFeatureMaster>> AppManager::DatabaseManager::GetFeature(ScreenName screen) {
  const auto maps = TheMaps();
  const auto found = maps->screenFeatures.find(screen);
  if (found == maps->screenFeatures.end()) throw NotMapped(Platform::ToString(screen));
  return client_->GetRow<DbFeatureMaster>(found->second, true);
}

// Fetches the row and leaves the copying to the other overload. If the client returns null, that
// overload's ArgumentNullException comes out of this task. This is a coroutine, so the error shows
// when the task is awaited.
Platform::Task<std::shared_ptr<DbPermissionsMaster>> AppManager::DatabaseManager::CopyPermissions(std::int64_t rowID) {
  auto permissions = co_await Client::Utilities::ReleaseContext(client_->GetRow<DbPermissionsMaster>(rowID, true));
  co_return co_await Client::Utilities::ReleaseContext(CopyPermissions(std::move(permissions)));
}

Platform::Task<std::shared_ptr<DbPermissionsMaster>> AppManager::DatabaseManager::CopyPermissions(
    std::shared_ptr<DbPermissionsMaster> permissions) {
  if (!permissions) throw Platform::ArgumentNullException("permissions");
  // The copy is what gets inserted and returned, so the caller's row is left as it was. If the
  // insert throws, the caller receives no copy.
  auto copy = permissions->DeepCopy();
  co_await Client::Utilities::ReleaseContext(client_->Insert(copy));
  co_return copy;
}

Platform::Task<std::shared_ptr<DbZipCodes>> AppManager::DatabaseManager::GetZip(std::string zip) {
  auto rows = co_await Client::Utilities::ReleaseContext(
      client_->SearchRows<DbZipCodes>(WhereQuery::From(DbZipCodes::GetZipCodeCondition(zip)), true));
  // When several rows match the zip code, the first one returned is used; no match gives null.
  co_return rows.empty() ? nullptr : rows.front();
}

bool IDatabaseManager::HashtagValid(std::string_view hashtag) {
  // Just the first character is tested. The empty check must come first, because front() on an
  // empty view is undefined.
  return !hashtag.empty() && hashtag.front() == Settings::HashtagSymbol;
}

Platform::Task<std::shared_ptr<DbHashtagMaster>> AppManager::DatabaseManager::GetHashtagOrDefault(std::string hashtag) {
  // GetHashtag stores names in lower case as well, so comparing lower-case text finds one row for
  // any mix of capitals.
  const std::string name = Utilities::ToLower(hashtag);
  std::shared_ptr<Data::RowCache<DbHashtagMaster>> cache;
  {
    // The pointer is copied under the lock and the scan runs without it, so a long scan does not
    // hold up the other users of stateMutex_.
    std::lock_guard lock(stateMutex_);
    cache = hashtagCache_;
  }
  // Like the search below, an inactive row does not count (the cache may hold one that was
  // deactivated since it was read). The row found is read from the cache, which marks it as
  // used, so it does not expire while it is in use.
  if (cache) {
    for (const auto& [key, row] : cache->Snapshot()) {
      if (row->Name() == name && row->IsActive()) {
        // TryGet can come back empty if the entry has left the cache since the snapshot was taken.
        // The scan then goes on and the search below decides.
        if (auto used = cache->TryGet(key)) co_return used;
      }
    }
  }
  auto query = WhereQuery::From(
      Condition::Make(DbHashtagMaster::NameColumn(), Client::Utilities::ToSqlString(name), ConditionOp::Equal));
  auto rows = co_await Client::Utilities::ReleaseContext(client_->SearchRows<DbHashtagMaster>(std::move(query), true));
  co_return rows.empty() ? nullptr : rows.front();
}

Platform::Task<bool> AppManager::DatabaseManager::HashtagExists(std::string hashtag) {
  co_return co_await Client::Utilities::ReleaseContext(GetHashtagOrDefault(std::move(hashtag))) != nullptr;
}

Platform::Task<std::shared_ptr<DbHashtagMaster>> AppManager::DatabaseManager::GetHashtag(std::string hashtag) {
  // Checked before the lock, so an invalid name neither waits for a running creation nor reaches
  // the service.
  if (!HashtagValid(hashtag)) {
    throw Platform::ArgumentException(Platform::Format("\"{0}\" is not a valid hashtag.", hashtag), "hashtag");
  }
  // One find-or-create at a time: a second call for a new name finds the row the first inserted.
  const auto creating = co_await Client::Utilities::ReleaseContext(hashtagMutex_.LockAsync());
  if (auto found = co_await Client::Utilities::ReleaseContext(GetHashtagOrDefault(hashtag))) co_return found;
  auto row = Client::DbRow::Create<DbHashtagMaster>(DbStatusMasterKeys::Active);
  // Stored in lower case to match the lookup; a name kept with capitals would not be found again
  // and would be inserted a second time.
  row->SetName(Utilities::ToLower(hashtag));
  co_await Client::Utilities::ReleaseContext(client_->Insert(row));
  co_return row;
}

// An empty clock brings back the system time, as Now tests for it.
void AppManager::DatabaseManager::SetClock(Clock clock) {
  std::lock_guard lock(stateMutex_);
  clock_ = std::move(clock);
}

Platform::DateTime AppManager::DatabaseManager::Now() const {
  std::lock_guard lock(stateMutex_);
  // The clock is called with stateMutex_ held, and that mutex is not recursive. A clock must not
  // call a method of this manager that locks it, such as TheMaps or SetClock.
  return clock_ ? clock_() : Platform::DateTime::Now();
}

// Acts on the way to a home screen and does nothing for other screens. The answer is true on each
// path that returns, so this handler does not veto a move.
Platform::Task<bool> AppManager::DatabaseManager::OnScreenCleanup(ScreenName nextScreen, bool /*onGoBack*/) {
  const auto& homes = Settings::HomeScreens;
  if (std::find(homes.begin(), homes.end(), nextScreen) == homes.end()) co_return true;
  if (Now() - Settings::LastUpdated() > client_->MinUpdateInterval()) {
    // Started, not awaited: the values arrive later, and a failure never holds up the move.
    try {
      Settings::Update();
    } catch (...) {
      Platform::Log::Exception(std::current_exception(), "remote-settings refresh");
    }
  }
  // This handler is registered before a member manager exists, so HasMembers has to be asked
  // before Members is used. Unlike the refresh above, the update is awaited and not caught: its
  // exception reaches the caller.
  if (AppManager::HasMembers() && AppManager::Members()->SignedIn()) {
    co_await Client::Utilities::ReleaseContext(client_->Update(AppManager::Members()->Current(), 0));
  }
  co_return true;
}

// Writes the time this run opened, not the current time. With an opening at 10:00 and a save at
// 11:00, a row changed by someone else at 10:30 still counts as changed at the next start.
bool AppManager::DatabaseManager::SaveOpenedTime() const {
  return FileUtils::Serialize(Settings::LastOpenedTimeFile, openedTime_);
}

Platform::Task<std::vector<std::shared_ptr<Client::DbRow>>> AppManager::DatabaseManager::GetNew(
    const Client::RowType& rowType, WhereQueryPtr additionalQuery, bool excludeInactive) {
  return client_->SearchRows(rowType, ChangedSince(rowType, std::move(additionalQuery)), excludeInactive);
}

Platform::DateTime AppManager::DatabaseManager::ChangedBound() const {
  // Stamps carry whole seconds: a row changed in the second of the previous start, after its
  // table was loaded then, has that second's stamp. The strict bound lies one second earlier,
  // so that second is fetched again (its rows held unchanged come back as they are).
  constexpr std::int64_t second = Platform::TimeSpan::TicksPerSecond;
  const std::int64_t ticks = lastOpenedTime_.ToUniversalTime().Ticks();
  // Cuts the fraction of the second off. A previous start at 12:00:05.7 becomes 12:00:05 and the
  // bound 12:00:04, so a row stamped 12:00:05 passes the strict comparison.
  const std::int64_t whole = ticks - ticks % second;
  // The test keeps the bound from going below zero, which matters for an unknown last start: its
  // zero ticks stay zero.
  return Platform::DateTime(whole < second ? 0 : whole - second, Platform::DateTimeKind::Utc);
}

WhereQueryPtr AppManager::DatabaseManager::ChangedSince(const Client::RowType& rowType,
                                                        WhereQueryPtr additionalQuery) const {
  // The column is qualified with the table's abbreviation, so it stays unambiguous when
  // additionalQuery brings in other tables.
  auto since = Condition::Make(rowType.Abbr() + ".lastUpdated", Client::Utilities::ToSqlString(ChangedBound()),
                               ConditionOp::Greater, std::vector<std::string>{rowType.Abbr()});
  return additionalQuery ? (since & additionalQuery) : WhereQuery::From(since);
}

// rowType is held by reference across the awaits here and in Refresh, so it must outlive the
// returned task. The cache is registered before it is refreshed: if the refresh throws, the next
// call finds the same object and refreshes it again.
Platform::Task<std::shared_ptr<Data::RowCacheBase>> AppManager::DatabaseManager::LoadCache(
    const Client::RowType& rowType, CacheFile file, bool getAll, WhereQueryPtr query, bool excludeInactive) {
  auto [cache, fromFile] = TakeCache(rowType, file, getAll);
  co_await Client::Utilities::ReleaseContext(
      Refresh(cache, rowType, fromFile, getAll, std::move(query), excludeInactive));
  co_return cache;
}

std::pair<std::shared_ptr<Data::RowCacheBase>, bool> AppManager::DatabaseManager::TakeCache(
    const Client::RowType& rowType, const CacheFile& file, bool getAll) {
  // The stored fromFile matters on a retry. A cache created empty whose first fetch failed must
  // still count as new; otherwise Refresh would ask for recent changes alone and the older rows
  // would stay missing.
  if (auto found = FindRegistered(rowType)) return {found->cache, found->fromFile};
  auto cache = file.read();
  const bool fromFile = cache != nullptr;
  if (!fromFile) cache = file.create(!getAll);
  Register(rowType, cache, fromFile, getAll);
  return {cache, fromFile};
}

std::optional<AppManager::DatabaseManager::Registered> AppManager::DatabaseManager::FindRegistered(
    const Client::RowType& rowType) const {
  std::lock_guard lock(registeredMutex_);
  const auto found = registered_.find(rowType.Type());
  if (found == registered_.end()) return std::nullopt;
  return found->second;
}

void AppManager::DatabaseManager::Register(const Client::RowType& rowType,
                                           const std::shared_ptr<Data::RowCacheBase>& cache, bool fromFile,
                                           bool getAll) {
  // The saved flag is not trusted: what the caller loads decides.
  cache->SetExpires(!getAll);
  // The cache has to be with the client before Refresh runs, because the client's searches are
  // what put the fetched rows into it.
  client_->AddRowCache(rowType, cache);
  std::lock_guard lock(registeredMutex_);
  registered_.emplace(rowType.Type(), Registered{cache, fromFile});
}

// Takes one of three courses. A new cache is filled with the whole selection or left empty; a
// partial cache read from a file is checked for the keys it still holds; a whole table read from a
// file is checked for changes to any row of the selection.
Platform::Task<> AppManager::DatabaseManager::Refresh(std::shared_ptr<Data::RowCacheBase> cache,
                                                      const Client::RowType& rowType, bool fromFile, bool getAll,
                                                      WhereQueryPtr query, bool excludeInactive) {
  if (!fromFile) {
    // First start of this table: the whole selection for a whole table, nothing for the others.
    if (getAll) co_await Client::Utilities::ReleaseContext(client_->SearchRows(rowType, query, excludeInactive));
    // The search result above is not used, since the client has already written the rows into this
    // cache. A partial table is saved while still empty.
    cache->Save();
    co_return;
  }
  if (!getAll) {
    // Expired rows go first, so the service is not asked about rows that are about to be dropped.
    cache->CleanExpired(false);
    const std::vector<std::int64_t> keys = cache->Keys();
    if (keys.empty()) {
      // Nothing is left to ask about, but the file may still list the rows just removed, so it is
      // written again before leaving.
      cache->Save();
      co_return;
    }
    // Limits the fetch to rows already held: with keys 3 and 8 in the cache, a new row 9 is not
    // brought in by this refresh.
    auto cached = Condition::Create(rowType.PKeyColumn(), keys, ConditionOp::Equal, false);
    query = query ? (cached & query) : WhereQuery::From(cached);
  }
  // The rows read from the file become live (on a retry some already are); reading each entry
  // counts as a use. Those stamped after the bound come back from the fetch even when nothing
  // changed them (the overlap of the previous start's second): their text is kept to tell.
  const auto bound = ChangedBound();
  std::map<std::int64_t, std::string> overlapping;
  for (const std::int64_t key : cache->Keys()) {
    auto row = cache->TryGetValue(key);
    if (!row) continue;
    if (!row->FireEvents()) client_->Register(row);
    const auto* dated = dynamic_cast<const Client::IDbDated*>(row.get());
    // The text must be taken before the fetch, which writes into these same objects and would
    // leave nothing to compare with. A row without a date cannot be judged by its stamp, so its
    // text is kept too.
    if (!dated || dated->LastUpdated().ToUniversalTime() > bound) overlapping.emplace(key, rowType.WriteText(*row));
  }
  // Every status: the cache is the client's row cache of this table, so the changed rows are
  // written into the cached objects (or join the cache); the inactive ones then leave it.
  auto changed = co_await Client::Utilities::ReleaseContext(GetNew(rowType, query, false));
  // Leaves the rows that are new or really differ. If row 8 was fetched again because of its stamp
  // but reads the same as before, it is dropped here and does not cause a save.
  std::erase_if(changed, [&](const std::shared_ptr<Client::DbRow>& row) {
    const auto held = overlapping.find(row->PKey());
    return held != overlapping.end() && held->second == rowType.WriteText(*row);
  });
  if (excludeInactive) {
    for (const auto& row : changed) {
      // The fetch included inactive rows on purpose: a row deactivated since the last start has to
      // come back to be recognised and taken out of the cache.
      if (!row->IsActive()) cache->Remove(row->PKey());
    }
  }
  // A whole table never expires, so its file differs from the cache only by the read times
  // when nothing changed: rewriting it would double the cost of a start.
  if (getAll && changed.empty()) co_return;
  // A partial table gets here even when nothing changed, because its rows expire by use and the
  // reads above counted as uses that the file should carry.
  cache->Save();
}

}  // namespace Kelvora::App

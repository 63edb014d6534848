#include "Kelvora.App/DatabaseManager.h"

#include <string>
#include <utility>

#include "Kelvora.App/FileUtils.h"
#include "Kelvora.App/Settings.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App {

using Client::Condition;
using Client::ConditionOp;
using Client::WhereQuery;
using Client::WhereQueryPtr;

namespace {

std::shared_ptr<Client::KelvoraClient> MakeClient(std::shared_ptr<Client::HttpTransport> transport) {
  if (transport) return std::make_shared<Client::KelvoraClient>(std::move(transport));
  return std::make_shared<Client::KelvoraClient>(Settings::BaseApiUrl());
}

}  // namespace

AppManager::DatabaseManager::DatabaseManager(std::shared_ptr<Client::HttpTransport> transport)
    : client_(MakeClient(std::move(transport))), openedTime_(Platform::DateTime::Now()) {
  if (!FileUtils::Deserialize(Settings::LastOpenedTimeFile, lastOpenedTime_)) {
    // Unknown: every row counts as changed. UTC, so that the literal needs no zone shift.
    lastOpenedTime_ = Platform::DateTime(0, Platform::DateTimeKind::Utc);
  }
}

AppManager::DatabaseManager::~DatabaseManager() = default;

bool AppManager::DatabaseManager::SaveOpenedTime() const {
  return FileUtils::Serialize(Settings::LastOpenedTimeFile, openedTime_);
}

Platform::Task<std::vector<std::shared_ptr<Client::DbRow>>> AppManager::DatabaseManager::GetNew(
    const Client::RowType& rowType, WhereQueryPtr additionalQuery, bool excludeInactive) {
  return client_->SearchRows(rowType, ChangedSince(rowType, std::move(additionalQuery)), excludeInactive);
}

WhereQueryPtr AppManager::DatabaseManager::ChangedSince(const Client::RowType& rowType,
                                                        WhereQueryPtr additionalQuery) const {
  auto since = Condition::Make(rowType.Abbr() + ".lastUpdated", Client::Utilities::ToSqlString(lastOpenedTime_),
                               ConditionOp::Greater, std::vector<std::string>{rowType.Abbr()});
  return additionalQuery ? (since & additionalQuery) : WhereQuery::From(since);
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
  client_->AddRowCache(rowType, cache);
  std::lock_guard lock(registeredMutex_);
  registered_.emplace(rowType.Type(), Registered{cache, fromFile});
}

Platform::Task<> AppManager::DatabaseManager::Refresh(std::shared_ptr<Data::RowCacheBase> cache,
                                                      const Client::RowType& rowType, bool fromFile, bool getAll,
                                                      WhereQueryPtr query, bool excludeInactive) {
  if (!fromFile) {
    // First start of this table: the whole selection for a whole table, nothing for the others.
    if (getAll) co_await Client::Utilities::ReleaseContext(client_->SearchRows(rowType, query, excludeInactive));
    cache->Save();
    co_return;
  }
  if (!getAll) {
    cache->CleanExpired(false);
    const std::vector<std::int64_t> keys = cache->Keys();
    if (keys.empty()) {
      cache->Save();
      co_return;
    }
    auto cached = Condition::Create(rowType.PKeyColumn(), keys, ConditionOp::Equal, false);
    query = query ? (cached & query) : WhereQuery::From(cached);
  }
  // The rows read from the file become live (on a retry some already are); reading each entry
  // counts as a use.
  for (const std::int64_t key : cache->Keys()) {
    auto row = cache->TryGetValue(key);
    if (row && !row->FireEvents()) client_->Register(row);
  }
  // Every status: the cache is the client's row cache of this table, so the changed rows are
  // written into the cached objects (or join the cache); the inactive ones then leave it.
  auto changed = co_await Client::Utilities::ReleaseContext(GetNew(rowType, query, false));
  if (excludeInactive) {
    for (const auto& row : changed) {
      if (!row->IsActive()) cache->Remove(row->PKey());
    }
  }
  cache->Save();
}

Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>> AppManager::DatabaseManager::GetField(
    ScreenName screen, const std::string& fieldName) {
  throw Platform::KeyNotFoundException(
      Platform::Format("The screen {0} has no field \"{1}\".", Platform::ToString(screen), fieldName));
}

Platform::Task<std::shared_ptr<Client::Tables::DbFeatureMaster>> AppManager::DatabaseManager::GetFeature(
    ScreenName screen) {
  throw Platform::KeyNotFoundException(
      Platform::Format("The screen {0} has no feature row.", Platform::ToString(screen)));
}

}  // namespace Kelvora::App

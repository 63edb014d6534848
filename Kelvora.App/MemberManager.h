// AppManager::MemberManager: the one source of member account and member role rows and of the
// signed-in role. This part holds the generic lookups the connection workflow and the member
// caches use:
//
//   auto role = co_await members->GetRow(rolesCache, memberRoleID);              // one object per key
//   auto requests = co_await members->GetReq(role->MemRequestedConnectionInList());
//   auto suggestions = co_await members->GetSug(role->MemSuggestedConnectionOutList());
//
// GetRow answers the row of a member cache, loading it through the client (active rows only)
// when absent: concurrent callers of one key share one load and get one object; no row fails
// with KeyNotFoundException "Member data with ID {0} not found.", the client's own failure
// passes on, and nothing is stored then. GetReq / GetSug load the request or suggestion behind
// every active index row of a role's list, all at once, in list order. An index row whose
// master row is missing or inactive (an interrupted cancel leaves one) is skipped with the
// warning "Skipped pending index row {0}: its {1} {2} is missing or inactive."; any other
// failure fails the lookup.
// Thread rule: any thread; continues on worker threads after each exchange.
// Ownership: held by the AppManager slot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Kelvora.App/AppManager.h"
#include "Kelvora.App/Data/RowMap.h"
#include "Kelvora.App/IMemberManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/IDbMemPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App {

class AppManager::MemberManager final : public IMemberManager {
 public:
  explicit MemberManager(std::shared_ptr<Client::KelvoraClient> client);
  ~MemberManager() override;

  [[nodiscard]] bool SignedIn() const override;
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMemberRoleMaster> Current() const override;

  template <std::derived_from<Client::DbRow> T>
  [[nodiscard]] Platform::Task<std::shared_ptr<T>> GetRow(Data::RowMap<T>& cache, std::int64_t pKey) {
    auto client = client_;
    auto row = co_await Client::Utilities::ReleaseContext(
        cache.GetOrLoad(pKey, [client, pKey] { return client->GetRow<T>(pKey, true); }));
    if (!row) throw NotFound(pKey);
    co_return row;
  }

  template <typename TIndex>
  requires std::is_base_of_v<Client::IDbMemPendConnection, TIndex>
  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster>>> GetReq(
      std::shared_ptr<Client::DbList<TIndex>> source) {
    return GetPending<Client::Tables::DbRequestedConnectionsMaster>(std::move(source));
  }
  template <typename TIndex>
  requires std::is_base_of_v<Client::IDbMemPendConnection, TIndex>
  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster>>> GetSug(
      std::shared_ptr<Client::DbList<TIndex>> source) {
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

  std::shared_ptr<Client::KelvoraClient> client_;
  std::shared_ptr<Client::Tables::DbMemberRoleMaster> current_;
};

}  // namespace Kelvora::App

// The Extensions operations on the connection state of one member role towards another: the
// state with the rows behind it, the spheres of a connection, and member search results with
// their states, filtered and ordered for showing.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/DbListIndex.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App {

namespace {

using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberRoleMaster;
using Data::ConnectionStatus;
using Data::ResultWithConnection;
using Platform::ReleaseContext;

// The role's active connection row to the other, or null. The index covers every row the list
// holds, so a row deactivated since the list loaded is still found and must not count.
Platform::Task<std::shared_ptr<DbMemberConnections>> ActiveConnection(std::shared_ptr<DbMemberRoleMaster> role,
                                                                      std::int64_t other) {
  // The index is keyed by the other role's ID. A miss and an inactive row both come back as null,
  // so callers need only one test.
  auto loading = role->MemberConnectionsByMember()->GetActive();
  const auto index = co_await ReleaseContext(std::move(loading));
  std::shared_ptr<DbMemberConnections> row;
  if (!index->TryGetValue(other, row) || !row->IsActive()) co_return nullptr;
  co_return row;
}

// The first row that matches, or null.
template <typename T, typename F>
std::shared_ptr<T> FirstOf(const std::vector<std::shared_ptr<T>>& rows, F matches) {
  // Each pointer is dereferenced, so the rows must hold no null. The result shares ownership and
  // stays usable after the vector is gone.
  const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return matches(*row); });
  return found == rows.end() ? nullptr : *found;
}

// A record's e-mail ends with the test-account suffix. An empty suffix (not configured) marks
// nobody: every address ends with "".
bool IsTestAccount(const Client::DbRowColumns& record, const std::string& suffix) {
  if (suffix.empty()) return false;
  // A record without an e-mail, or with a value that is not text, counts as an ordinary member.
  const auto* email = record[DbMemberRoleMaster::EmailColumn()];
  if (!email || !email->is_string()) return false;
  const auto& text = email->get_ref<const std::string&>();
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Looks for the strongest tie first: an active connection, then a request sent or received, then a
// suggestion. The returned state is never null, which lets Filter read its status without a test.
Platform::Task<std::shared_ptr<Data::ConnectionStatusData>> Extensions::GetConnectionStatusData(
    std::shared_ptr<DbMemberRoleMaster> role, std::int64_t otherMemberRoleID) {
  if (!role) throw Platform::ArgumentNullException("role");
  auto state = std::make_shared<Data::ConnectionStatusData>();
  const auto self = role->MemberRoleID();
  // A role has no connection to itself, so the state goes back as constructed and no list is
  // loaded.
  if (otherMemberRoleID == self) co_return state;

  auto finding = ActiveConnection(role, otherMemberRoleID);
  state->DbConnection = co_await ReleaseContext(std::move(finding));
  // An active connection settles the status, so older requests and suggestions between the two are
  // neither loaded nor reported.
  if (state->DbConnection) {
    state->Status = state->DbConnection->Favorite() ? ConnectionStatus::Favorite : ConnectionStatus::Connected;
    co_return state;
  }

  // One lookup after another, each awaited into a local.
  auto loadingOut = GetReqOut(*role);
  const auto outgoing = co_await ReleaseContext(std::move(loadingOut));
  // The sent request wins: the incoming list is loaded only when the role has not asked the other
  // itself.
  state->Requested =
      FirstOf(outgoing, [&](const auto& request) { return request.RequesteeMRID() == otherMemberRoleID; });
  if (!state->Requested) {
    auto loadingIn = GetReqIn(*role);
    const auto incoming = co_await ReleaseContext(std::move(loadingIn));
    state->Requested =
        FirstOf(incoming, [&](const auto& request) { return request.RequesterMRID() == otherMemberRoleID; });
  }
  // Suggestions are read even when a request was found, so a pending state can carry both rows.
  auto loadingSuggestions = GetSugIn(*role);
  const auto suggestions = co_await ReleaseContext(std::move(loadingSuggestions));
  state->Suggested = FirstOf(
      suggestions, [&](const auto& suggestion) { return GetOtherMember(suggestion, self) == otherMemberRoleID; });
  state->Status = state->Requested || state->Suggested ? ConnectionStatus::Pending : ConnectionStatus::None;
  co_return state;
}

// Depends on the order of the enum: Connected and Favorite must stay above Pending. Filter ranks
// results by the same order.
bool Extensions::IsConnected(ConnectionStatus status) noexcept { return status > ConnectionStatus::Pending; }

// Gives null for the role itself and where no active connection exists, so the caller must test
// the result.
Platform::Task<std::shared_ptr<Client::RegistrableList<std::int64_t>>> Extensions::GetConnectionSpheres(
    std::shared_ptr<DbMemberRoleMaster> role, std::int64_t otherMemberRoleID) {
  if (!role) throw Platform::ArgumentNullException("role");
  if (otherMemberRoleID == role->MemberRoleID()) co_return nullptr;
  auto finding = ActiveConnection(std::move(role), otherMemberRoleID);
  const auto row = co_await ReleaseContext(std::move(finding));
  if (!row) co_return nullptr;
  co_return row->SphereConnectionList();
}

Platform::Task<std::shared_ptr<ResultWithConnection>> Extensions::AddConnection(Client::DbRowColumns record) {
  // The ID is read while the record is still whole, since the record is moved into the result
  // below.
  const auto id = record.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn());
  auto stating = GetConnectionStatusData(AppManager::Members()->Current(), id);
  auto state = co_await ReleaseContext(std::move(stating));
  co_return std::make_shared<ResultWithConnection>(id, std::move(record), std::move(state));
}

// Drops what the current member may not view, keeps the best role of each member and orders the
// rest. The awaits run one after another, record by record.
Platform::Task<std::vector<std::shared_ptr<ResultWithConnection>>> Extensions::Filter(
    std::vector<Client::DbRowColumns> results) {
  // One result per member number, in the order the members were first seen.
  std::vector<std::shared_ptr<ResultWithConnection>> kept;
  // Holds positions in kept, not pointers, because those would dangle when the vector grows.
  // Entries are replaced but not removed or reordered until the loop ends, so the positions hold.
  std::unordered_map<std::int64_t, std::size_t> placeOfMember;
  for (auto& record : results) {
    // Both IDs are taken before the record is moved into AddConnection.
    const auto owner = record.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn());
    const auto permissionsID = record.Get<std::int64_t>(DbMemberRoleMaster::PermissionsIDColumn());
    auto viewer = AppManager::Members()->Current();
    const auto client = AppManager::Database()->Client();
    auto evaluating = Client::PermissionUtils::GetPermissions(*client, owner, std::move(viewer), permissionsID);
    const auto rights = co_await ReleaseContext(std::move(evaluating));
    // Tested before the connection lookups, so a hidden role costs none and cannot take the place
    // of a visible role of the same member.
    if (!Client::HasFlag(rights, Client::PermissionsFlags::View)) continue;

    auto adding = AddConnection(std::move(record));
    auto result = co_await ReleaseContext(std::move(adding));
    std::int32_t roleIndex = 0;
    const auto member = DbMemberRoleMaster::SplitID(result->ID(), roleIndex);
    // For a member already seen, try_emplace leaves the stored place alone and only reports it.
    const auto [place, isNew] = placeOfMember.try_emplace(member, kept.size());
    if (isNew) {
      kept.push_back(std::move(result));
      continue;
    }
    auto& current = kept[place->second];
    const auto status = result->Connection()->Status;
    const auto currentStatus = current->Connection()->Status;
    // The closer connection wins, and on a tie the higher role index. A Pending role 0 gives way
    // to a Connected role 2, while a Connected role 1 stays when a Connected role 0 follows. The
    // winner takes over the place of the first one seen.
    if (status > currentStatus ||
        (status == currentStatus && roleIndex > DbMemberRoleMaster::GetRoleIndex(current->ID()))) {
      current = std::move(result);
    }
  }

  const auto suffix = Settings::BotEmailSuffix();
  // Closest connections come first, and test accounts go last within each status. Two results
  // alike in both compare as equal, and the stable sort then keeps them in the order their members
  // were first seen.
  std::stable_sort(kept.begin(), kept.end(), [&suffix](const auto& a, const auto& b) {
    const auto statusA = a->Connection()->Status;
    const auto statusB = b->Connection()->Status;
    if (statusA != statusB) return statusA > statusB;
    return !IsTestAccount(a->Results(), suffix) && IsTestAccount(b->Results(), suffix);
  });
  co_return kept;
}

}  // namespace Kelvora::App

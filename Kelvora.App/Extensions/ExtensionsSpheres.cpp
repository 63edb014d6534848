// The Extensions operations on sphere-tagged rows, sphere hashtags and a member role's spheres.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/DbListIndex.h"
#include "Kelvora.Client/IDbSphereAssociated.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App {

namespace {

using Client::Tables::DbHashtagMaster;
using Client::Tables::DbMemberSpheres;
using Client::Tables::DbSphereMaster;
using Platform::ReleaseContext;

constexpr std::string_view kSeparator = ", ";

}  // namespace

// Index 0 of the sphere list is the main sphere and the rest are sub-spheres. A list of 5, 8, 9
// given 6 becomes 6, 8, 9; given None it becomes empty, so clearing the main sphere drops the
// sub-spheres too.
void Extensions::SetMainSphere(Client::IDbSphereAssociated& row, std::int64_t sphereID) {
  auto& spheres = *row.SphereList();
  if (sphereID == DbSphereMaster::None) {
    spheres.Clear();
    return;
  }
  // One hold across the look and the change, so a concurrent change cannot slip between them.
  std::lock_guard lock(spheres.SyncRoot());
  if (spheres.Count() == 0) {
    spheres.Add(sphereID);
  } else {
    spheres.Set(0, sphereID);
  }
}

// Keeps the main sphere and replaces everything after it. A list of 5, 8, 9 given 7 becomes 5, 7;
// given no sub-spheres it becomes just 5.
void Extensions::SetSubSpheres(Client::IDbSphereAssociated& row, const std::vector<std::int64_t>& subSphereList) {
  auto& spheres = *row.SphereList();
  // Held from the read of the main sphere to the write of the whole list; otherwise a main sphere
  // set in between would be overwritten with the old one.
  std::lock_guard lock(spheres.SyncRoot());
  std::vector<std::int64_t> next;
  next.reserve(subSphereList.size() + 1);
  // Without a main sphere, None fills index 0, so the first sub-sphere is not taken for the main
  // one.
  next.push_back(spheres.Count() > 0 ? spheres[0] : DbSphereMaster::None);
  next.insert(next.end(), subSphereList.begin(), subSphereList.end());
  spheres.SetItems(next);  // raises and sends nothing when the content is the same
}

Platform::Task<std::string> Extensions::GetSubSphereHashtags(std::shared_ptr<Client::IDbSphereAssociated> row) {
  if (!row) throw Platform::ArgumentNullException("row");
  // The ids are fixed here, so a change of the row's spheres during the awaits does not affect the
  // text.
  const auto ids = row->SphereList()->Snapshot();
  // With fewer than two ids there is no sub-sphere. Returning here also keeps the subtraction in
  // the reserve below from wrapping around on an empty list.
  if (ids.size() < 2) co_return std::string();
  // The sphere graph is the main thread's: the sub-spheres are all taken from it there, before
  // their hashtags are read (on workers).
  co_await OnMainThread{};
  std::vector<std::shared_ptr<DbSphereMaster>> subSpheres;
  subSpheres.reserve(ids.size() - 1);
  // Starts at 1 to skip the main sphere. Item throws for an id without a node, so one unknown
  // sub-sphere fails the whole call.
  for (std::size_t i = 1; i < ids.size(); ++i) subSpheres.push_back(AppManager::Spheres()->Item(ids[i]));
  std::string text;
  // Awaited one after another, so the names keep the order of the list.
  for (auto& sphere : subSpheres) {
    auto name = co_await ReleaseContext(GetHashtagOrName(std::move(sphere)));
    text += name;
    text += kSeparator;
  }
  // The loop leaves a separator at the end: "art, music, " is cut by two characters to "art,
  // music".
  if (!text.empty()) text.resize(text.size() - kSeparator.size());
  co_return text;
}

// Null means the sphere has no hashtag. A failure to load the hashtag row is passed on to the
// caller.
Platform::Task<std::shared_ptr<DbHashtagMaster>> Extensions::GetDbHashtag(std::shared_ptr<DbSphereMaster> sphere) {
  if (!sphere) throw Platform::ArgumentNullException("sphere");
  const auto hashtag = sphere->Hashtag();
  if (!hashtag) co_return nullptr;
  const auto client = AppManager::Database()->Client();
  auto row = co_await ReleaseContext(client->GetRow<DbHashtagMaster>(*hashtag, true));
  // The client can answer with a row it holds whatever its status, so the status is checked before
  // the row is handed out.
  CheckActive(*row);
  co_return row;
}

// Turns the null row of a sphere without a hashtag into nullopt, which GetHashtagOrName answers
// with the sphere's own name.
Platform::Task<std::optional<std::string>> Extensions::GetHashtag(std::shared_ptr<DbSphereMaster> sphere) {
  const auto row = co_await ReleaseContext(GetDbHashtag(std::move(sphere)));
  if (!row) co_return std::nullopt;
  co_return row->Name();
}

Platform::Task<std::string> Extensions::GetHashtagOrName(std::shared_ptr<DbSphereMaster> sphere) {
  if (!sphere) throw Platform::ArgumentNullException("sphere");
  // The sphere is passed on as a copy, not moved, because the fallback below still needs it.
  auto hashtag = co_await ReleaseContext(GetHashtag(sphere));
  if (hashtag) co_return std::move(*hashtag);
  co_return sphere->Name().value_or("");
}

// Looks the row up in the role's index by sphere id. The row's status is not examined here;
// SelectSphere activates what it finds.
Platform::Task<Data::TryResult<std::shared_ptr<DbMemberSpheres>>> Extensions::TryGetSphere(
    std::shared_ptr<Client::Tables::DbMemberRoleMaster> role, std::int64_t sphereID) {
  if (!role) throw Platform::ArgumentNullException("role");
  const auto index = co_await ReleaseContext(role->MemberSpheresBySphere()->GetAll());
  std::shared_ptr<DbMemberSpheres> found;
  if (!index->TryGetValue(sphereID, found)) co_return Data::TryResult<std::shared_ptr<DbMemberSpheres>>(false);
  co_return Data::TryResult<std::shared_ptr<DbMemberSpheres>>(std::move(found));
}

// Reuses the role's row for the sphere if there is one and creates it otherwise, so selecting a
// sphere again only reactivates the row and adds connections it lacks.
Platform::Task<> Extensions::SelectSphere(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                          std::int64_t sphereID, std::vector<std::int64_t> addMemberRoleIDs) {
  if (!role) throw Platform::ArgumentNullException("role");
  // No sphere to join: a role never gets a sphere row for the "no sphere" id.
  if (sphereID == DbSphereMaster::None) co_return;
  const auto existing = co_await ReleaseContext(TryGetSphere(role, sphereID));
  std::shared_ptr<DbMemberSpheres> row;
  if (existing) {
    row = existing.value;
    const auto client = AppManager::Database()->Client();
    co_await ReleaseContext(Client::PermissionUtils::Activate(*client, row));
  } else {
    row = Client::DbRow::Create<DbMemberSpheres>(Client::DbStatusMasterKeys::Active);
    row->SetSphereID(sphereID);
  }
  auto& connections = *row->ConnectionMRIDList();
  // The hold covers the look and the add for one id, so a concurrent change cannot enter the same
  // id between them. It is released between ids.
  for (const auto id : addMemberRoleIDs) {
    std::lock_guard lock(connections.SyncRoot());
    if (!connections.Contains(id)) connections.Add(id);
  }
  // A new row joins the list last, once its sphere and connections are set. An existing row is in
  // the list already.
  if (!existing) co_await ReleaseContext(role->MemberSpheresList()->Add(row));
}

}  // namespace Kelvora::App

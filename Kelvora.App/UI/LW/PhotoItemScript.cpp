/*
 * Turns the photo children of a project or need into picture tiles. The list overload groups the
 * children by owning member role, loads the member photos, sorts photos and children by display
 * position and hands the children to the base class; the row overload then looks up its photo on
 * the list and wires the tap. The photos vector on the initialised list is the shared state: it
 * must be filled before children are filtered or tiles are set up. Taps read the tiles' current
 * order, and drops write a new position to the child.
 */
#include "Kelvora.App/UI/LW/PhotoItemScript.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "Kelvora.App/Data/PhotoType.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/LW/ReorderableProjectItemScript.h"
#include "Kelvora.App/UI/Popups/PhotoViewPopupScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbNeedPhotos.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;

namespace {

// The sort key of a child: its display position, with children missing from the order column
// (-1) after all others.
std::int32_t OrderKey(std::int32_t position) {
  // Positions 2, -1, 0 get the keys 2, 2147483647, 0 and so sort as 0, 2, -1.
  return position < 0 ? std::numeric_limits<std::int32_t>::max() : position;
}

// The role's active member photos of ids; an id its list does not return is left out with a
// warning, so one removed photo does not take the other tiles with it.
Platform::Task<std::vector<PhotoItemScript::PhotoPtr>> OwnedPhotos(std::shared_ptr<DbMemberRoleMaster> role,
                                                                   std::vector<std::int64_t> ids) {
  const auto list = role->MemberPhotosList();
  // The failure is only noted in the handler and dealt with after it, since C++ does not allow
  // co_await inside a catch block.
  bool missing = false;
  try {
    // The usual case costs one request for the whole batch. A single missing id fails that
    // request, which leads to the slower pass below.
    co_return co_await list->Get(ids, true);
  } catch (const Platform::KeyNotFoundException&) {
    missing = true;
  }
  std::vector<PhotoItemScript::PhotoPtr> found;
  if (!missing) co_return found;
  // Each id is asked for on its own, so a failure costs only that photo: ids 5, 6, 7 with 6
  // removed give photos 5 and 7, still in the order of ids.
  for (const auto id : ids) {
    try {
      found.push_back(co_await list->Get(id, true));
    } catch (const Platform::KeyNotFoundException&) {
      Platform::Log::Warning(Platform::Format(
          "The photo {0} of member role {1} is missing or inactive; its tile is left out.", id, role->MemberRoleID()));
    }
  }
  co_return found;
}

}  // namespace

Platform::Task<> PhotoItemScript::Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay) {
  if (!parent) throw Platform::ArgumentNullException("parent");
  const auto self = std::static_pointer_cast<PhotoItemScript>(shared_from_this());
  const auto children = co_await parent->GetActive();
  if (!self->Exists()) co_return;

  // Owner roles in first-seen order, each with its photo ids (once each), and the position of
  // each member photo (its first child's).
  std::vector<std::int64_t> roleIDs;
  // A map iterates by key, so roleIDs is kept beside it to preserve the first-seen order for the
  // role request.
  std::map<std::int64_t, std::vector<std::int64_t>> idsByRole;
  std::map<std::int64_t, std::int32_t> position;
  std::vector<ChildPtr> items;
  bool needPhotos = false;
  for (const auto& child : children) {
    auto photoChild = std::dynamic_pointer_cast<Client::IDbPhotosChild>(child);
    // Children that are not photo children have no member photo to show and are skipped.
    if (!photoChild) continue;
    if (std::dynamic_pointer_cast<Client::Tables::DbNeedPhotos>(photoChild)) needPhotos = true;
    const auto roleID = photoChild->MemberRoleID();
    const auto photoID = photoChild->MemberPhotoID();
    auto [ids, added] = idsByRole.try_emplace(roleID);
    if (added) roleIDs.push_back(roleID);
    if (std::find(ids->second.begin(), ids->second.end(), photoID) == ids->second.end())
      ids->second.push_back(photoID);
    const auto key = OrderKey(photoChild->DisplayPosition());
    auto [at, fresh] = position.try_emplace(photoID, key);
    // A photo named by several children takes the smallest key: positions 3 and 1 for the same
    // photo give min(3, 1) = 1.
    if (!fresh) at->second = std::min(at->second, key);
    items.push_back(std::move(photoChild));
  }

  std::vector<PhotoPtr> loaded;
  // Without photo children no roles are requested; photos is then emptied and the base class gets
  // an empty list.
  if (!roleIDs.empty()) {
    const auto roles = co_await AppManager::Members()->GetRoles(roleIDs);
    if (!self->Exists()) co_return;
    for (const auto& role : roles) {
      // Photos are matched to the role by its id rather than by index, so the order of the
      // returned roles does not matter.
      const auto ids = idsByRole.find(role->MemberRoleID());
      if (ids == idsByRole.end()) continue;
      auto owned = co_await OwnedPhotos(role, ids->second);
      if (!self->Exists()) co_return;
      for (auto& photo : owned) loaded.push_back(std::move(photo));
    }
  }
  const auto keyOf = [&position](std::int64_t photoID) {
    const auto at = position.find(photoID);
    return at == position.end() ? std::numeric_limits<std::int32_t>::max() : at->second;
  };
  // The photos arrive grouped by owner, so they need one sort across all roles. If one role has
  // positions 0 and 3 and another has 1, they load as 0, 3, 1 and end as 0, 1, 3. The stable sort
  // keeps the loading order for equal keys.
  std::stable_sort(loaded.begin(), loaded.end(),
                   [&](const PhotoPtr& a, const PhotoPtr& b) { return keyOf(a->RowID()) < keyOf(b->RowID()); });
  *photos = std::move(loaded);

  // Tiles in display order, those missing from the order column last; a child whose photo was
  // not found gets no tile.
  std::stable_sort(items.begin(), items.end(), [](const ChildPtr& a, const ChildPtr& b) {
    // Children sort by their own position, not by their photo's smallest one, so two children
    // naming one photo keep two tiles in separate places.
    return OrderKey(a->DisplayPosition()) < OrderKey(b->DisplayPosition());
  });
  // PhotoOf searches photos, so this must come after the assignment above; earlier it would test
  // against the previous build's photos.
  std::erase_if(items, [this](const ChildPtr& child) { return PhotoOf(*child) == nullptr; });

  // A need keeps no order of its photos: a moved tile would look saved.
  if (needPhotos)
    if (const auto host = GetComponent<ReorderableProjectItemScript>()) host->fixedOrder = true;

  co_await PermissionedItemScript::Initialize(std::move(parent), std::move(infoField), std::move(refreshDisplay),
                                              std::move(items));
}

Platform::Task<> PhotoItemScript::Initialize(ScriptPtr baseRow, RefreshAction /*refreshDisplay*/) {
  // The lookup goes through baseRow because photos is not copied to the rows; a tile searching its
  // own vector would find nothing.
  if (const auto photo = baseRow->PhotoOf(*Item())) SetPhoto(photo);
  const auto button = GetComponentInChildren<Platform::Button>();
  if (!button) co_return;
  // Weak references keep the click handler from holding the list or the tile alive after the scene
  // has dropped them.
  const std::weak_ptr<PhotoItemScript> list = baseRow;
  const std::weak_ptr<Platform::GameObject> tile = Owner();
  clickToken_ = button->OnClick().Subscribe([list, tile] {
    const auto alive = list.lock();
    const auto object = tile.lock();
    if (!alive || !alive->Exists() || !object) return;
    std::vector<PhotoPtr> shown;
    int start = -1;
    for (auto& [shownTile, photo] : alive->ShownTiles()) {
      // The index is taken before the photo is appended, so it equals the number of photos already
      // collected: tapping the third tile gives start 2.
      if (shownTile == object) start = static_cast<int>(shown.size());
      shown.push_back(std::move(photo));
    }
    // The tapped tile is not among the shown ones, for instance because its item is gone, so there
    // is no page to open.
    if (start < 0) return;
    const auto viewer = AppManager::Popups()->Show<Popups::PhotoViewPopupScript>();
    if (viewer) viewer->Initialize(std::move(shown), start);
  });
}

void PhotoItemScript::SetPhoto(PhotoPtr photo) {
  if (!photo) return;
  // Nobody awaits this task, so LoadPhoto has to handle a failed fetch itself.
  Platform::Forget(LoadPhoto(std::static_pointer_cast<PhotoItemScript>(shared_from_this()), std::move(photo)));
}

// The tile is locked only long enough to copy its image pointer. The download then holds the
// image, not the tile, and touches no member after the await, so the tile may be destroyed
// meanwhile.
Platform::Task<> PhotoItemScript::LoadPhoto(std::weak_ptr<PhotoItemScript> self, PhotoPtr photo) {
  std::shared_ptr<Platform::Image> image;
  if (const auto alive = self.lock()) image = alive->photoImage;
  if (!image) co_return;
  const auto path = Extensions::GetPath(*photo, Data::PhotoType::Jpg);
  try {
    co_await AppManager::Photos()->GetPhoto(path, image);
  } catch (const std::exception& failure) {
    // The tile keeps the picture it had.
    Platform::Log::Warning(Platform::Format("The photo {0} could not be loaded: {1}", path, failure.what()));
  }
}

void PhotoItemScript::OnEndDrag(const Platform::ReorderableListEventStruct& eventInfo) {
  if (!eventInfo.DroppedObject) return;
  // The handler runs on the list's component, so the child to move must be taken from the dropped
  // object's own script.
  const auto tile = eventInfo.DroppedObject->GetComponent<PhotoItemScript>();
  if (!tile || !tile->Item()) return;
  // A need photo's position is its number; there is nothing to store.
  if (std::dynamic_pointer_cast<Client::Tables::DbNeedPhotos>(tile->Item())) return;
  tile->Item()->SetDisplayPosition(eventInfo.ToIndex);
}

// Call this on the initialised list, which is the one that holds the photos. Matching is by member
// photo id, so positions and gaps play no part.
PhotoItemScript::PhotoPtr PhotoItemScript::PhotoOf(const Client::IDbPhotosChild& child) const {
  const auto id = child.MemberPhotoID();
  const auto at = std::find_if(photos->begin(), photos->end(), [id](const PhotoPtr& p) { return p->RowID() == id; });
  return at == photos->end() ? nullptr : *at;
}

std::vector<std::pair<std::shared_ptr<Platform::GameObject>, PhotoItemScript::PhotoPtr>> PhotoItemScript::ShownTiles()
    const {
  // The tiles in the order they stand in their container (a drop moves the tile object).
  std::vector<std::pair<std::shared_ptr<Platform::GameObject>, PhotoPtr>> tiles;
  for (const auto& row : *rows) {
    // Null, destroyed or unbound rows can still be in the vector and must not become pages of the
    // viewer.
    if (!row || !row->Exists() || !row->Item()) continue;
    auto owner = row->Owner();
    if (!owner) continue;
    if (auto photo = PhotoOf(*row->Item())) tiles.emplace_back(std::move(owner), std::move(photo));
  }
  std::stable_sort(tiles.begin(), tiles.end(),
                   [](const auto& a, const auto& b) { return a.first->SiblingIndex() < b.first->SiblingIndex(); });
  return tiles;
}

}  // namespace Kelvora::App::UI::LW

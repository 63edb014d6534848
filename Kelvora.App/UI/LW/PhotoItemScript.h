// PhotoItemScript: the photo tiles of a project or a need. Each photo child names one of a member
// role's photos; the list resolves them to the member photo rows (photos, in display order),
// shows one tile per child the viewer may see, loads each tile's picture through the photo
// manager and opens the photo viewer on a tap. A drop on the reorderable list around the tiles
// moves a project photo in its project's order; need photos keep their order and cannot be
// dragged.
//
//   co_await tiles->Initialize(project->ProjectPhotosList(), infoField, refresh);   // on the template
//   reorderable->OnElementDropped().AddListener(tiles, &PhotoItemScript::OnEndDrag);
//
// A tile finds its photo by its child's MemberPhotoID, so gaps in the order column or two
// children naming one member photo do not mismatch the tiles. Children missing from the order
// column come last. A member photo its owner's list does not return is left out with a warning;
// any other failing load ends the build. The viewer pages through the photos of the shown tiles,
// in the tiles' order (after a drop too).
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/IDbPhotosChild.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/ReorderableList.h"

namespace Kelvora::App::UI::LW {

class PhotoItemScript final
    : public Base::PermissionedItemScript<Client::IDbList, std::shared_ptr<Client::IDbPhotosChild>, PhotoItemScript> {
 public:
  using PhotoPtr = std::shared_ptr<Client::Tables::DbMemberPhotos>;
  using ChildPtr = std::shared_ptr<Client::IDbPhotosChild>;

  PhotoItemScript() = default;
  PhotoItemScript(const PhotoItemScript&) = default;

  // Builds the tiles of the list's active photo children (ArgumentNullException "parent").
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField,
                                            RefreshAction refreshDisplay) override;

  // Loads the photo's picture into photoImage; a failing load leaves the image as it was.
  void SetPhoto(PhotoPtr photo);
  // The drop handler of the reorderable list: the dropped tile's child takes the to-index as its
  // display position (a project photo moves in its project's order, which is sent at once).
  void OnEndDrag(const Platform::ReorderableListEventStruct& eventInfo);

  // Scene reference: the tile's picture.
  std::shared_ptr<Platform::Image> photoImage;
  // On the template: the member photos of the children, in display order.
  Platform::NotCopied<std::vector<PhotoPtr>> photos;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<PhotoItemScript>(*this);
  }

 protected:
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PermissionedItemScript::RemapReferences(map);
    map.Remap(photoImage);
  }

 private:
  // The member photo of a child (null when it was not found).
  [[nodiscard]] PhotoPtr PhotoOf(const Client::IDbPhotosChild& child) const;
  // The shown tiles with their photos, in the tiles' current order.
  [[nodiscard]] std::vector<std::pair<std::shared_ptr<Platform::GameObject>, PhotoPtr>> ShownTiles() const;
  static Platform::Task<> LoadPhoto(std::weak_ptr<PhotoItemScript> self, PhotoPtr photo);

  Platform::NotCopied<Platform::Subscription> clickToken_;
};

}  // namespace Kelvora::App::UI::LW

// DbNeedPhotos: one row of table "np", a photo of a member role shown with a need. A child of
// DbNeedMaster whose rights come from its own permission set, else the need's photos-list set,
// else the need's own. Its display position is its number: the need keeps no order of its
// photos, so setting the position does nothing. The columns, the tuple (the rating lists stand
// between dateAdded and displayOrder) and the JSON form come from the generated base.
//
//   auto photo = DbRow::Create<DbNeedPhotos>(DbStatusMasterKeys::Active);   // dateAdded now
//   photo->SetMemberRoleID(role);  photo->SetMemberPhotoID(photoRow);
//   co_await need->NeedPhotosList()->Add(photo);
//
// Rows are held as std::shared_ptr; the parent is held weakly. Not locked: setters raise their
// events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbPhotosChild.h"
#include "Kelvora.Client/Tables/Generated/DbNeedPhotosBase.h"

namespace Kelvora::Client::Tables {

class DbNeedPhotos final : public DbNeedPhotosBase,
                           public virtual IDbChildOf<DbNeedMaster>,
                           public virtual IDbPhotosChild {
 public:
  explicit DbNeedPhotos(Passkey key) : DbNeedPhotosBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbNeedPhotosBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbNeedPhotosBase::SetNum(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbNeedPhotosBase::SetDbParent(value); }
  [[nodiscard]] std::int64_t MemberRoleID() const override { return memberRoleID; }
  [[nodiscard]] std::int64_t MemberPhotoID() const override { return memberPhotoID; }
  // The row's number.
  [[nodiscard]] std::int32_t DisplayPosition() const override { return num; }
  // Does nothing: need photos have no order column.
  void SetDisplayPosition(std::int32_t /*value*/) override {}
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbNeedPhotosBase::SetPermissionsID(value); }
};

}  // namespace Kelvora::Client::Tables

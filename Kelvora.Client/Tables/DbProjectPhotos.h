// DbProjectPhotos: one row of table "pp", a photo shown in a project. It points at one photo of
// a member role (the picture is stored once, as that member photo) and adds the project's own
// data for it. The project keeps the display order of its active photos in
// projectPhotosOrderList (the photos' numbers). The columns, the tuple and the JSON form come
// from the generated base; this class adds the child-row and ordered-photo roles, the display
// position and the permission-set search.
//
//   auto photo = DbRow::Create<DbProjectPhotos>(DbStatusMasterKeys::Active);
//   photo->SetMemberRoleID(roleKey);
//   photo->SetMemberPhotoID(memberPhotoKey);
//   co_await project->ProjectPhotosList()->Add(photo);   // numbered, counted, appended to the order
//   photo->SetDisplayPosition(0);                         // moved to the front of the order
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the
// parent project is held weakly. Not locked: setters raise their events on the calling thread;
// the order list locks its own contents.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbOrderedChild.h"
#include "Kelvora.Client/IDbPhotosChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbProjectPhotosBase.h"

namespace Kelvora::Client::Tables {

class DbProjectPhotos final : public DbProjectPhotosBase,
                              public virtual IDbPhotosChild,
                              public virtual IDbChildOf<DbProjectMaster> {
 public:
  explicit DbProjectPhotos(Passkey key) : DbProjectPhotosBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbProjectPhotosBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbProjectPhotosBase::SetNum(value); }
  [[nodiscard]] std::int64_t MemberRoleID() const override { return memberRoleID; }
  [[nodiscard]] std::int64_t MemberPhotoID() const override { return memberPhotoID; }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbProjectPhotosBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbProjectPhotosBase::SetDbParent(value); }

  // The index of this photo's number in the project's projectPhotosOrderList: -1 when it is not
  // there (an inactive photo), 0 without a parent project.
  [[nodiscard]] std::int32_t DisplayPosition() const override;
  // Moves this photo's number in the project's order list from its current index to `value`
  // (one move of the column, sent as a change of the whole column); the same index does nothing,
  // and so does any write without a parent project. A number missing from the order list throws
  // ArgumentOutOfRangeException for "fromIndex", an index outside the list for "toIndex"; the
  // order list is then unchanged.
  void SetDisplayPosition(std::int32_t value) override;

};

}  // namespace Kelvora::Client::Tables

// DbMemberPhotos: one row of table "mp3", a photo of a member role. The columns, the tuple and the JSON form come
// from the generated base; this class adds the child-row role (parent, parent list) and the
// permission-set search.
//
//   auto row = DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);
//   co_await role->MemberPhotosList()->Add(row);                       // parentID, num and counter set
//   std::int64_t pid = -1;
//   auto master = row->GetPermissionsInfo(typeid(DbMemberPhotos), pid, false);
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the
// parent role is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbMemberPhotosBase.h"

namespace Kelvora::Client::Tables {

class DbMemberPhotos final : public DbMemberPhotosBase,
                             public virtual IDbChildOf<DbMemberRoleMaster>,
                             public virtual IOptionallyPermissioned {
 public:
  explicit DbMemberPhotos(Passkey key) : DbMemberPhotosBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbMemberPhotosBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbMemberPhotosBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbMemberPhotosBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbMemberPhotosBase::SetDbParent(value); }


  // The key of the picture in the photo storage: "<memberRoleID>/", then "<photoAlbum>/" when the
  // album is neither missing nor empty, then "<photoNum>" and the extension unchanged (passed with
  // its dot; missing adds nothing). Nothing is escaped: peers compute the same key. The parts come
  // from rows anyone may change, so a local store checks the key with IsSafeRelativePath first.
  [[nodiscard]] static std::string GetPath(std::optional<std::string_view> extension, std::int64_t memberRoleID,
                                           std::int32_t photoNum, std::optional<std::string_view> photoAlbum);
  // GetPath(extension, parentID, num, photoAlbum) of this row.
  [[nodiscard]] std::string GetPath(std::optional<std::string_view> extension) const;

  // Whether `key` stays below the folder it is joined to: not empty, no leading "/", no
  // backslash, no NUL, and no empty, "." or ".." segment.
  [[nodiscard]] static bool IsSafeRelativePath(std::string_view key) noexcept;
};

}  // namespace Kelvora::Client::Tables

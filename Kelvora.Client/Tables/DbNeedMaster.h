// DbNeedMaster: one row of table "nm2", a need posted by a member role: headline, texts, reason
// category, dates, costs, spheres and interests. It is a permission master: it names its owner
// and its permission set, and its three child lists (members, photos, story links) find their
// rights through it. The columns, the tuple and the JSON form come from the generated base.
//
//   auto need = DbNeedMaster::Create(client, DbStatusMasterKeys::Active);   // lists built
//   need->SetMemberRoleID(role);  need->SetPermissionsID(pid);  need->SetHeadline("Help wanted");
//   co_await client.Insert(need);                                           // then its children
//   co_await need->NeedMembersList()->Add(member);
//
// Its three lists come from the generated base (members, photos, stories; built on first use).
// A need read from the service gets its lists when the client registers it. Rows are held as
// std::shared_ptr; the lists hold the need weakly. Not locked: setters raise their events on the
// calling thread; the lists lock themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>

#include "Kelvora.Client/IDbMasterMembersParent.h"
#include "Kelvora.Client/Tables/DbNeedMembers.h"
#include "Kelvora.Client/Tables/DbNeedPhotos.h"
#include "Kelvora.Client/Tables/DbNeedStories.h"
#include "Kelvora.Client/Tables/Generated/DbNeedMasterBase.h"
#include "Kelvora.Client/Tables/MembersListView.h"

namespace Kelvora::Client::Tables {

class DbNeedMaster final : public DbNeedMasterBase, public virtual IDbMasterMembersParent {
 public:
  explicit DbNeedMaster(Passkey key) : DbNeedMasterBase(key) {}

  // A new need of the app: the status, an empty headline and short description, dateCreated and
  // lastUpdated now, then its three lists. Not registered: the client inserts it.
  [[nodiscard]] static std::shared_ptr<DbNeedMaster> Create(KelvoraClient& client, DbStatusMasterKeys status);

  // The owner (member role that posted the need).
  [[nodiscard]] std::int64_t MemberRoleID() const override { return memberRoleID; }
  [[nodiscard]] std::int64_t PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::int64_t value) override { DbNeedMasterBase::SetPermissionsID(value); }

  // NeedMembersList seen as members; null until CreateDbLists ran.
  [[nodiscard]] std::shared_ptr<IDbListOf<IDbMembersChild>> MembersList() const override;

  // A pid of -1 becomes the need's permission set; the need is the master.
  [[nodiscard]] std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool fromDbList) override;
};

}  // namespace Kelvora::Client::Tables

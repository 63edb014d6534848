// DbStoryMaster: one row of table "sm5", a story posted by a member role: tagline, headline,
// description and text, dates, spheres, mentioned events and projects, parent and child
// stories, photos and ratings. It is a permission master for its members, whose list it builds
// when the client registers it. The client only reads stories. The columns, the tuple and the
// JSON form come from the generated base (schema.json).
//
//   auto stories = co_await client.SearchRows<DbStoryMaster>(query);    // lists built on registering
//   auto members = co_await stories[0]->StoryMembersList()->TypedGetActive();
//
// Rows are held as std::shared_ptr; the list holds the story weakly. Not locked: setters raise
// their events on the calling thread; the list locks itself.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>

#include "Kelvora.Client/IDbMasterMembersParent.h"
#include "Kelvora.Client/Tables/DbStoryMembers.h"
#include "Kelvora.Client/Tables/Generated/DbStoryMasterBase.h"
#include "Kelvora.Client/Tables/MembersListView.h"

namespace Kelvora::Client::Tables {

class DbStoryMaster final : public DbStoryMasterBase, public virtual IDbMasterMembersParent {
 public:
  explicit DbStoryMaster(Passkey key) : DbStoryMasterBase(key) {}

  // The owner (member role that posted the story).
  [[nodiscard]] std::int64_t MemberRoleID() const override { return memberRoleID; }
  [[nodiscard]] std::int64_t PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::int64_t value) override { DbStoryMasterBase::SetPermissionsID(value); }

  // StoryMembersList (generated base, built on first use) seen as members; null until
  // CreateDbLists ran.
  [[nodiscard]] std::shared_ptr<IDbListOf<IDbMembersChild>> MembersList() const override;

  // A pid of -1 becomes the story's permission set; the story is the master.
  [[nodiscard]] std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool fromDbList) override;
};

}  // namespace Kelvora::Client::Tables

/*
 * Presents a story's typed member list through the general members interface and answers
 * permission lookups with the story itself.
 */
#include "Kelvora.Client/Tables/DbStoryMaster.h"

#include <utility>

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbListOf<IDbMembersChild>> DbStoryMaster::MembersList() const {
  auto members = StoryMembersList();
  return members ? std::make_shared<MembersListView<DbStoryMembers>>(std::move(members)) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbStoryMaster::GetPermissionsInfo(std::type_index /*initialType*/, std::int64_t& pid,
                                                                   bool /*fromDbList*/) {
  // A pid other than -1, say 12, passes through unchanged, so a set found earlier wins.
  if (pid == -1) pid = permissionsID;
  return std::static_pointer_cast<DbStoryMaster>(shared_from_this());
}

}  // namespace Kelvora::Client::Tables

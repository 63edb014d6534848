/*
 * Both lookups hand ChildRowSupport the attached story and pointers to its accessors, so a member
 * row reaches its list and rights through its parent.
 */
#include "Kelvora.Client/Tables/DbStoryMembers.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbStoryMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbStoryMembers::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbStoryMaster::StoryMembersList);
}

std::shared_ptr<IDbMasterParent> DbStoryMembers::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool /*fromDbList*/) {
  // StoryMembersPID goes along with the list getter to supply the list's set while the list is not
  // built.
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbStoryMaster::StoryMembersList,
                                          &DbStoryMaster::StoryMembersPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables

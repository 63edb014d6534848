#include "Kelvora.Client/Tables/DbStoryMembers.h"

#include "Kelvora.Client/Tables/DbStoryMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbStoryMembers::ParentList() const {
  auto parent = DbParent();
  if (!parent) return nullptr;
  return parent->StoryMembersList();
}

std::shared_ptr<IDbMasterParent> DbStoryMembers::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent || !parent->StoryMembersList()) return nullptr;
  return parent->StoryMembersList()->GetPermissionsInfo(initialType, pid, false);
}

}  // namespace Kelvora::Client::Tables

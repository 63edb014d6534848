#include "Kelvora.Client/Tables/DbStoryMaster.h"


namespace Kelvora::Client::Tables {

void DbStoryMaster::CreateDbLists(KelvoraClient& client) {
  MarkDbListsCreated(dbListsCreated_);
  const auto self = std::static_pointer_cast<DbStoryMaster>(shared_from_this());
  storyMembersList_ = DbList<DbStoryMembers>::Make<DbStoryMaster>(
      client, self, StoryMembersCountColumn(), &DbStoryMaster::StoryMembersCount, &DbStoryMaster::SetStoryMembersCount,
      &DbStoryMaster::StoryMembersPID, &DbStoryMaster::SetStoryMembersPID);
  membersView_ = std::make_shared<MembersListView<DbStoryMembers>>(storyMembersList_);
}

std::vector<std::shared_ptr<IDbList>> DbStoryMaster::GetDbLists() const {
  if (!dbListsCreated_) return {};
  return {storyMembersList_};
}

std::shared_ptr<IDbMasterParent> DbStoryMaster::GetPermissionsInfo(std::type_index /*initialType*/, std::int64_t& pid,
                                                                   bool /*fromDbList*/) {
  if (pid == -1) pid = permissionsID;
  return std::static_pointer_cast<DbStoryMaster>(shared_from_this());
}

}  // namespace Kelvora::Client::Tables

#include "Kelvora.Client/Tables/DbNeedMaster.h"


namespace Kelvora::Client::Tables {

std::shared_ptr<DbNeedMaster> DbNeedMaster::Create(KelvoraClient& client, DbStatusMasterKeys status) {
  auto need = DbRow::Create<DbNeedMaster>(status);
  need->CreateDbLists(client);
  return need;
}

void DbNeedMaster::CreateDbLists(KelvoraClient& client) {
  MarkDbListsCreated(dbListsCreated_);
  const auto self = std::static_pointer_cast<DbNeedMaster>(shared_from_this());
  needMembersList_ = DbList<DbNeedMembers>::Make<DbNeedMaster>(
      client, self, NeedMembersCountColumn(), &DbNeedMaster::NeedMembersCount, &DbNeedMaster::SetNeedMembersCount,
      &DbNeedMaster::NeedMembersPID, &DbNeedMaster::SetNeedMembersPID);
  needPhotosList_ = DbList<DbNeedPhotos>::Make<DbNeedMaster>(
      client, self, NeedPhotosCountColumn(), &DbNeedMaster::NeedPhotosCount, &DbNeedMaster::SetNeedPhotosCount,
      &DbNeedMaster::NeedPhotosPID, &DbNeedMaster::SetNeedPhotosPID);
  needStoriesList_ = DbList<DbNeedStories>::Make<DbNeedMaster>(
      client, self, NeedStoriesCountColumn(), &DbNeedMaster::NeedStoriesCount, &DbNeedMaster::SetNeedStoriesCount,
      &DbNeedMaster::NeedStoriesPID, &DbNeedMaster::SetNeedStoriesPID);
  membersView_ = std::make_shared<MembersListView<DbNeedMembers>>(needMembersList_);
}

std::vector<std::shared_ptr<IDbList>> DbNeedMaster::GetDbLists() const {
  if (!dbListsCreated_) return {};
  return {needMembersList_, needPhotosList_, needStoriesList_};
}

std::shared_ptr<IDbMasterParent> DbNeedMaster::GetPermissionsInfo(std::type_index /*initialType*/, std::int64_t& pid,
                                                                  bool /*fromDbList*/) {
  if (pid == -1) pid = permissionsID;
  return std::static_pointer_cast<DbNeedMaster>(shared_from_this());
}

}  // namespace Kelvora::Client::Tables

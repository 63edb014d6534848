#include "Kelvora.App/Data/DeviceContact.h"

#include "Kelvora.App/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::App::Data {

static_assert(Client::Tables::DbMemberRoleMaster::None == -100);

std::int64_t DeviceContact::TempMemberRoleID() {
  if (tempMemberRoleID_ == Client::Tables::DbMemberRoleMaster::None) {
    tempMemberRoleID_ = AppManager::Members()->CreateTempID(shared_from_this());
  }
  return tempMemberRoleID_;
}

Platform::Task<std::shared_ptr<Client::Tables::DbMemberAddresses>> DeviceContact::GetAddress() const {
  co_return nullptr;
}

}  // namespace Kelvora::App::Data

// IProfileInfoBar: a section of a member's profile that fills itself from the member's account
// and the shown role the first time it is opened.
// Thread rule: called on the main thread.
#pragma once

#include <memory>

#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App::UI::ProfileInfo {

class IProfileInfoBar {
 public:
  virtual ~IProfileInfoBar() = default;
  [[nodiscard]] virtual Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                                    std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) = 0;
};

// Whether role is the signed-in role (same table and key); fails when nobody is signed in.
[[nodiscard]] bool IsOwnProfile(const std::shared_ptr<Client::Tables::DbMemberRoleMaster>& role);

}  // namespace Kelvora::App::UI::ProfileInfo

/*
 * Binds the biography field to a member's data and role, then displays it, locking it first unless
 * the role is the signed-in member's.
 */
#include "Kelvora.App/UI/ProfileInfo/BioBarScript.h"

#include <utility>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::UI::ProfileInfo {

bool IsOwnProfile(const std::shared_ptr<Client::Tables::DbMemberRoleMaster>& role) {
  const auto current = AppManager::Members()->Current();
  return Client::DbRow::Equals(role.get(), current.get());
}

Platform::Task<> BioBarScript::Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                          std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) {
  if (!bioField) throw Platform::InvalidOperationException("The bio bar has no bio field.");
  // Decided before the role is moved into the field below.
  if (!IsOwnProfile(role)) bioField->Field()->SetReadOnly(true);
  bioField->SetMember(std::move(data), std::move(role));
  // Returned, not awaited: this is no coroutine, so a missing field throws at the call itself.
  return bioField->Display();
}

}  // namespace Kelvora::App::UI::ProfileInfo

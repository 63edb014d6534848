// IDbMembersChild: the membership of one member role in a master row (project, need, story).
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbDated.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"

namespace Kelvora::Client {

template <typename T>
class RegistrableList;

class IDbMembersChild : public virtual IDbChild, public virtual IOptionallyPermissioned, public virtual IDbDated {
 public:
  [[nodiscard]] virtual std::int64_t MemberRoleID() const = 0;
  [[nodiscard]] virtual const std::shared_ptr<RegistrableList<std::int64_t>>& RoleIDList() const = 0;
};

}  // namespace Kelvora::Client

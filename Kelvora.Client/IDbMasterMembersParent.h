// IDbMasterMembersParent: a master row with a list of member rows.
#pragma once

#include <memory>

#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/IDbMasterParent.h"
#include "Kelvora.Client/IDbMembersChild.h"

namespace Kelvora::Client {

class IDbMasterMembersParent : public virtual IDbMasterParent {
 public:
  [[nodiscard]] virtual std::shared_ptr<IDbListOf<IDbMembersChild>> MembersList() const = 0;
};

}  // namespace Kelvora::Client

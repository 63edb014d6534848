// BioBarScript: the biography section of a profile: one member-data field, editable only on the
// signed-in member's own profile.
//
//   co_await bio->Initialize(account, role);   // read-only for another member, then displayed
//
// Thread rule: main thread only. Ownership: a component of the bar's object; bioField is a
// reference into the bar's tree.
#pragma once

#include <memory>

#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Kelvora.App/UI/ProfileInfo/IProfileInfoBar.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::ProfileInfo {

class BioBarScript final : public Platform::Component, public IProfileInfoBar {
 public:
  BioBarScript() = default;
  BioBarScript(const BioBarScript&) = default;

  std::shared_ptr<MemInfoFieldScript> bioField;

  [[nodiscard]] Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                            std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<BioBarScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(bioField);
  }
};

}  // namespace Kelvora::App::UI::ProfileInfo

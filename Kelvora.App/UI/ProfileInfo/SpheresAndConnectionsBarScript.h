// SpheresAndConnectionsBarScript: the spheres section of a member's profile: a bar for each
// sphere in which the shown role is Active or has connections, each sub-bar holding the tiles of
// the role's connections in that sub-sphere.
//
//   co_await spheres->Initialize(account, role);   // the main bars, one after another
//   mainBar->SetOpen(true);                         // its sub-bars, once
//   subBar->SetOpen(true);                          // the member tiles, once (if it has connections)
//
// The toggles show the stored interests without writing anything. They are locked on another
// member's profile; on the own profile a change by the user runs the interest change and the
// view keeps the other bars in step. A sub-bar without connections cannot be opened. A tile of
// any role of the signed-in member opens the own profile; any other tile opens the route of its
// connection state, a new request naming the primary sphere and the sub-sphere. Failures while
// opening reach the unhandled-failure sink with what was made kept.
// Thread rule: main thread only. Ownership: a component of the section's object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/ProfileInfo/IProfileInfoBar.h"
#include "Kelvora.App/UI/SpheresViewScript.h"
#include "Kelvora.App/UI/SubSphereBarScript.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::ProfileInfo {

class SpheresAndConnectionsBarScript final : public SpheresViewScript, public IProfileInfoBar {
 public:
  using RolePtr = std::shared_ptr<Client::Tables::DbMemberRoleMaster>;

  SpheresAndConnectionsBarScript() = default;
  SpheresAndConnectionsBarScript(const SpheresAndConnectionsBarScript& other)
      : SpheresViewScript(other), noneMessage(other.noneMessage) {}

  // Template part: tells that the role has no spheres; hidden once a bar is set up.
  std::shared_ptr<Platform::GameObject> noneMessage;
  // The role whose spheres are shown.
  RolePtr displayRole;

  [[nodiscard]] Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                            RolePtr role) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<SpheresAndConnectionsBarScript>(*this);
  }

 protected:
  [[nodiscard]] Platform::Task<> SetupSphereBar(std::shared_ptr<MainSphereBarScript> mainSphereBar) override;
  [[nodiscard]] Platform::Task<bool> ShowPrimarySphere(SpherePtr sphere) override;

  void RemapReferences(const Platform::ReferenceMap& map) override {
    SpheresViewScript::RemapReferences(map);
    map.Remap(noneMessage);
  }

 private:
  // The toggle locked unless the profile is the signed-in member's, then the stored interest.
  void ShowInterest(SphereBarScript& bar, bool interested) const;
  [[nodiscard]] Platform::Task<> OnFirstOpenMainBar(std::shared_ptr<MainSphereBarScript> mainBar);
  [[nodiscard]] Platform::Task<> OnFirstOpenSubBar(std::shared_ptr<SubSphereBarScript> subBar,
                                                   std::int64_t mainSphereID);

  Platform::NotCopied<std::vector<Platform::Subscription>> openTokens_;
};

}  // namespace Kelvora::App::UI::ProfileInfo

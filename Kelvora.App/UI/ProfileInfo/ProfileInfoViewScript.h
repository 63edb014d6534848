// ProfileInfoViewScript: the body of a member profile: the tagline and a column of openable
// sections, each of which fills itself under the loading indicator the first time it is opened
// (its object carries an IProfileInfoBar).
//
//   co_await view->Initialize(account, role);   // role refreshed, tagline shown, sections armed
//   bars[1]->SetOpen(true);                      // that section loads now, once
//
// On another member's profile the tagline is read-only. A section that fails to load stays
// empty; the failure reaches the unhandled-failure sink.
// Thread rule: main thread only. Ownership: a component of the view's object; the tagline field
// and the bars are references into its tree.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Kelvora.App/UI/OpenableBarScript.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::ProfileInfo {

class ProfileInfoViewScript final : public Platform::Component {
 public:
  ProfileInfoViewScript() = default;
  ProfileInfoViewScript(const ProfileInfoViewScript& other)
      : Platform::Component(other), taglineField(other.taglineField), bars(other.bars) {}

  // Template parts.
  std::shared_ptr<MemInfoFieldScript> taglineField;
  std::vector<std::shared_ptr<OpenableBarScript>> bars;

  [[nodiscard]] Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                            std::shared_ptr<Client::Tables::DbMemberRoleMaster> role);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProfileInfoViewScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(taglineField, bars);
  }

 private:
  Platform::NotCopied<std::vector<Platform::Subscription>> barTokens_;
};

}  // namespace Kelvora::App::UI::ProfileInfo

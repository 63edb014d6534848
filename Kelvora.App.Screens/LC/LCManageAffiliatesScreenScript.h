// LCManageAffiliatesScreenScript: the signed-in role's established connections in three
// openable bars, each with its count (scene LCManageAffiliates): people, affiliated
// organisations and groups. A bar with nothing to show is hidden; a bar searches its members
// only when first opened, and each tile opens the manage-connection screen. The create button
// (LCCreateGroup) is shown while the member's child organisations (affiliates or groups marked
// IsToChild) are fewer than its membership's GroupsActiveMax. No arguments, no return data.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/OpenableBarScript.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LC {

class LCManageAffiliatesScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::KVText> nameText;
  std::shared_ptr<UI::OpenableBarScript> connectionsBar;
  std::shared_ptr<UI::OpenableBarScript> affiliatesBar;
  std::shared_ptr<UI::OpenableBarScript> groupsBar;
  std::shared_ptr<UI::KVText> connectionsNumberText;
  std::shared_ptr<UI::KVText> affiliatesNumberText;
  std::shared_ptr<UI::KVText> groupsNumberText;
  std::shared_ptr<Platform::Button> createGroupButton;
  std::shared_ptr<UI::PersonIcons::MemberIconScript> memberIcon;  // the hidden tile template

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // An empty list hides the bar; otherwise the count shows and the first opening fills the bar.
  void SetUpBar(const std::shared_ptr<UI::OpenableBarScript>& bar, const std::shared_ptr<UI::KVText>& numberText,
                std::vector<std::int64_t> ids);

 protected:
  void OnDestroy() override;

 private:
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LC

// LCHomeScreenScript: the start page of the connection screens (scene LCHome, a home screen):
// seven counters of the signed-in role, read from its rows' counter columns without asking the
// service, and one button per connection task. No arguments, no return data.
//
//   counters: requests in, requests out, suggestions in, suggestions out, join requests (requests
//   in plus suggestions in), spheres, connections.
//
// The join-requests button opens the incoming requests, like the requests-in button.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"

namespace Kelvora::App::Screens::LC {

class LCHomeScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::KVText> requestedInNumberText;
  std::shared_ptr<UI::KVText> requestedOutNumberText;
  std::shared_ptr<UI::KVText> suggestedInNumberText;
  std::shared_ptr<UI::KVText> suggestedOutNumberText;
  std::shared_ptr<UI::KVText> joinRequestNumberText;
  std::shared_ptr<UI::KVText> sphereNumberText;
  std::shared_ptr<UI::KVText> affiliateNumberText;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  void OnSomeoneClicked();
  void OnTwoPeopleClicked();
  void OnFindOrgsClicked();
  void OnRequestedInClicked();
  void OnRequestedOutClicked();
  void OnSuggestedInClicked();
  void OnSuggestedOutClicked();
  void OnJoinRequestsClicked();
  void OnExpandSpheresClicked();
  void OnManageAffiliatesClicked();
};

}  // namespace Kelvora::App::Screens::LC

// WelcomeScreenScript: the last step of sign-up (scene WelcomeNewMember): "Hi {0}!" with the
// role's short name, the end-user agreement button, and accept, which stores a new account with
// its role (made Active) and signs it in. An account that is already on the server (status above
// 0, an invitee coming from SetProfileInfo) is only signed in; the sign-in makes it Active.
//
//   Arguments: 0: DbMemberData, 1: DbMemberRoleMaster (both required). No return data.
//
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens {

class WelcomeScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::KVText> headerText;
  std::shared_ptr<Platform::Button> eulaButton;
  std::shared_ptr<Client::Tables::DbMemberData> newData;
  std::shared_ptr<Client::Tables::DbMemberRoleMaster> newRole;

  static constexpr const char* Greeting = "Hi {0}!";

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  void OnAcceptClicked();

 protected:
  void OnDestroy() override { tokens_.clear(); }

 private:
  [[nodiscard]] Platform::Task<> Accept();
  [[nodiscard]] Platform::Task<> OpenAgreement();

  std::vector<Platform::Subscription> tokens_;
  bool accepting_ = false;
};

}  // namespace Kelvora::App::Screens

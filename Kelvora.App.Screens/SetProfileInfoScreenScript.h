// SetProfileInfoScreenScript: the first screen of an invited member (scene SetProfileInfo), opened
// by the sign-in of a Pending account with the mailed code: the role's names to check and a new
// password typed twice, which replaces the code. Confirm opens WelcomeNewMember with the two
// rows, whose accept makes the account Active.
//
//   Arguments: 0: DbMemberData, 1: DbMemberRoleMaster (both required). No return data.
//
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include "Kelvora.App.Screens/MemCreateScript.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"

namespace Kelvora::App::Screens {

class SetProfileInfoScreenScript final : public MemCreateScript, public IScreenLoadedHandler {
 public:
  DataPtr account;
  RolePtr role;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

 protected:
  [[nodiscard]] Platform::Task<> OnConfirm() override;
};

}  // namespace Kelvora::App::Screens

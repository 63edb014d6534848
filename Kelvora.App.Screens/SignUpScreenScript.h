// SignUpScreenScript: the sign-up form (scene SignUp). A visit without arguments starts a new
// temporary member (an Inactive account with its first role, held by the member manager and not
// on the server); the fields write each valid entry into it; confirm opens WelcomeNewMember with
// the two rows, whose accept stores them.
//
//   Arguments: none, or 0: DbMemberData to continue with and 1: its DbMemberRoleMaster.
//   Return data: [newData, newRole], so coming back shows what was typed.
//
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App.Screens/MemCreateScript.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"

namespace Kelvora::App::Screens {

class SignUpScreenScript final : public MemCreateScript, public IScreenLoadedHandler {
 public:
  DataPtr newData;
  RolePtr newRole;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

 protected:
  [[nodiscard]] Platform::Task<> OnConfirm() override;
};

}  // namespace Kelvora::App::Screens

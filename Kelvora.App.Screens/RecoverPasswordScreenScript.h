// RecoverPasswordScreenScript: the password recovery screen (scene RecoverPassword). The
// address is entered twice; the send button shows while both fields are valid. Sending checks
// that a member has the address, has the member manager mail a temporary password to it, shows
// "Sent Recovery Email" and, once that is closed, opens SignIn with the address filled in.
//
//   Arguments: 0 (optional text): the address to fill in. No return data.
//
// An address the service no longer knows when the request is made is shown as the field's
// "no such member" alert, as the check before it would have.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"

namespace Kelvora::App::Screens {

class RecoverPasswordScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::KVInputField> emailField;
  std::shared_ptr<UI::KVInputField> emailConfirmField;
  std::shared_ptr<Platform::GameObject> sendEmailButton;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  void CheckValidEntry();
  void OnSendEmailButtonClicked();

  static constexpr const char* SentTitle = "Sent Recovery Email";
  static constexpr const char* SentText = "An email with a temporary password was sent to {0}.";

 private:
  [[nodiscard]] Platform::Task<> SendEmail();
  Platform::Routine JudgeWhenRowsArrived();
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens

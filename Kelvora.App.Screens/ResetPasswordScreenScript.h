// ResetPasswordScreenScript: choosing a new password (scene ResetPassword), after signing in
// with a temporary one or from the own profile. The new password is entered twice; confirm
// shows while both fields are valid, sets it as the signed-in account's password (which ends a
// temporary one) and opens the last home screen.
//
// The message above the fields asks for a new password while a temporary one is outstanding
// (empty otherwise) and shows only while the first field is not valid. The password is hashed
// on a worker thread, never on the main thread, and never logged. It takes no arguments.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"

namespace Kelvora::App::Screens {

class ResetPasswordScreenScript final : public Platform::Component {
 public:
  std::shared_ptr<UI::KVInputField> passwordField;
  std::shared_ptr<UI::KVInputField> passwordConfirmField;
  std::shared_ptr<UI::KVText> enterPasswordMessage;
  std::shared_ptr<Platform::GameObject> confirmButton;

  void CheckValidEntry();
  void OnConfirmClicked();

  static constexpr const char* TemporaryMessage = "You recently reset your password.\nPlease choose a new one.";

 protected:
  void Start() override;

 private:
  [[nodiscard]] Platform::Task<> Confirm();
  Platform::Routine JudgeWhenRowsArrived();
  std::vector<Platform::Subscription> tokens_;
  bool confirming_ = false;
};

}  // namespace Kelvora::App::Screens

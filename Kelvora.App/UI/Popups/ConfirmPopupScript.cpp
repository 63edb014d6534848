/*
 * Records the confirm click in a flag, and reports that flag on destruction, so that every way of
 * closing gives an answer.
 */
#include "Kelvora.App/UI/Popups/ConfirmPopupScript.h"

namespace Kelvora::App::UI::Popups {

void ConfirmPopupScript::Initialize(const std::string& title, const std::string& text) {
  PopupScript::Initialize(title);
  if (messageText_) messageText_->SetText(text);
}

void ConfirmPopupScript::OnConfirmClicked() {
  confirmed_ = true;
  Close();
}

void ConfirmPopupScript::OnDestroy() {
  PopupScript::OnDestroy();
  onClose_->Raise(confirmed_);
}

}  // namespace Kelvora::App::UI::Popups

/*
 * Fills a popup's title and text, can hook one action to its closing, and appends the text to the
 * feedback body.
 */
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"

namespace Kelvora::App::UI::Popups {

void MessagePopupScript::Initialize(const std::string& title, const std::string& text) {
  PopupScript::Initialize(title);
  if (messageText_) messageText_->SetText(text);
}

void MessagePopupScript::Initialize(const std::string& title, const std::string& text, std::function<void()> onClose) {
  Initialize(title, text);
  // An empty function is not subscribed, because calling one would throw.
  if (onClose) onCloseToken_ = OnClose().Subscribe(std::move(onClose));
}

std::string MessagePopupScript::GetFeedbackBody() const {
  return PopupScript::GetFeedbackBody() + "Message:\n" + ForMailBody(Message()) + "\n";
}

}  // namespace Kelvora::App::UI::Popups

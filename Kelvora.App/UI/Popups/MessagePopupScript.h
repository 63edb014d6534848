// MessagePopupScript: the app's way of telling the user anything: a title and a message, and
// optionally an action run once when the popup closes.
//
//   auto popup = ...;                                          // from "Popups/MessagePopup"
//   popup->Initialize("No Connection", "Unable to connect.", [] { Quit(); });
//
// Its feedback body is the framework's followed by "Message:" and the message, each on its own
// line, every "&" written "and".
// Thread rule: main thread only. Ownership: a component; the texts refer into its tree.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Kelvora.App/UI/Popups/PopupScript.h"

namespace Kelvora::App::UI::Popups {

class MessagePopupScript final : public PopupScript {
 public:
  MessagePopupScript() = default;
  MessagePopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<KVText> messageText)
      : PopupScript(std::move(titleText)), messageText_(std::move(messageText)) {}
  MessagePopupScript(const MessagePopupScript& other) : PopupScript(other), messageText_(other.messageText_) {}

  void Initialize(const std::string& title, const std::string& text);
  // The same; onClose (when set) runs when the popup closes.
  void Initialize(const std::string& title, const std::string& text, std::function<void()> onClose);
  [[nodiscard]] std::string Message() const { return messageText_ ? messageText_->GetText() : std::string(); }

  [[nodiscard]] std::string GetFeedbackBody() const override;
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<MessagePopupScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(messageText_);
  }

 private:
  std::shared_ptr<KVText> messageText_;
  Platform::NotCopied<Platform::Subscription> onCloseToken_;
};

}  // namespace Kelvora::App::UI::Popups

// ConfirmPopupScript: a question with a confirm button. OnClose(confirmed) is raised once when
// the popup closes: true only after OnConfirmClicked, false when it closed any other way.
//
//   popup->Initialize("Delete", "Delete this project?");
//   auto token = popup->OnClose().Subscribe([](bool confirmed) { ... });
//
// Thread rule: main thread only. Ownership: a component; the texts refer into its tree.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/Popups/PopupScript.h"

namespace Kelvora::App::UI::Popups {

class ConfirmPopupScript final : public PopupScript {
 public:
  ConfirmPopupScript() = default;
  ConfirmPopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<KVText> messageText)
      : PopupScript(std::move(titleText)), messageText_(std::move(messageText)) {}
  ConfirmPopupScript(const ConfirmPopupScript& other) : PopupScript(other), messageText_(other.messageText_) {}

  void Initialize(const std::string& title, const std::string& text);
  // Bound to the confirm button: confirmed, then closes.
  void OnConfirmClicked();
  [[nodiscard]] Platform::Event<bool>& OnClose() noexcept { return *onClose_; }
  [[nodiscard]] bool Confirmed() const noexcept { return confirmed_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<ConfirmPopupScript>(*this);
  }

 protected:
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(messageText_);
  }

 private:
  std::shared_ptr<KVText> messageText_;
  bool confirmed_ = false;
  Platform::NotCopied<Platform::Event<bool>> onClose_;
};

}  // namespace Kelvora::App::UI::Popups

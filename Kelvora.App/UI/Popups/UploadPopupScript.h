// UploadPopupScript: shows a picture titled "Upload Image" with a confirm button. OnClose(confirmed)
// is raised once when the popup closes: true only after OnConfirmClicked.
//
//   popup->Initialize(sprite);
//   auto token = popup->OnClose().Subscribe([](bool confirmed) { ... });
//
// Thread rule: main thread only. Ownership: a component; the image refers into its tree.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::UI::Popups {

class UploadPopupScript final : public PopupScript {
 public:
  UploadPopupScript() = default;
  UploadPopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<Platform::Image> image)
      : PopupScript(std::move(titleText)), image_(std::move(image)) {}
  UploadPopupScript(const UploadPopupScript& other) : PopupScript(other), image_(other.image_) {}

  void Initialize(std::shared_ptr<Platform::Sprite> sprite);
  // Bound to the confirm button: confirmed, then closes.
  void OnConfirmClicked();
  [[nodiscard]] Platform::Event<bool>& OnClose() noexcept { return *onClose_; }
  [[nodiscard]] const std::shared_ptr<Platform::Image>& GetImage() const noexcept { return image_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<UploadPopupScript>(*this);
  }

 protected:
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(image_);
  }

 private:
  std::shared_ptr<Platform::Image> image_;
  bool confirmed_ = false;
  Platform::NotCopied<Platform::Event<bool>> onClose_;
};

}  // namespace Kelvora::App::UI::Popups

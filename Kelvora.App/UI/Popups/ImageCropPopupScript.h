// ImageCropPopupScript: frames a square of a picture. The crop area is a scroll view whose
// content shows the picture (a RawImage and an AspectRatioFitter at the picture's width / height);
// the zoom slider sets the content's scale (OnScaleChanged) and the crop button cuts the square
// (OnCropClicked). OnClose(cropped) is raised once when the popup closes: the cropped picture, or
// null when it closed without cropping. It answers navigation at CleanupLayer::Window.
//
//   popup->Initialize(picture);              // ArgumentNullException("cropTexture") for none
//   auto token = popup->OnClose().Subscribe([](const std::shared_ptr<Texture>& cropped) { ... });
//
// The crop: with W by H the picture and s the zoom, a square of the shorter side divided by s,
// at the scroll position times the room left beside it (pixels from the lower left). The square
// never leaves the picture: a zoom below 1 (or not finite) crops as zoom 1, the block is at
// least one pixel and clamped inside the picture.
// Thread rule: main thread only. Ownership: a component; the crop area refers into its tree, the
// picture and the result are shared.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Media/Texture.h"

namespace Kelvora::App::UI::Popups {

// The block of a W by H picture that the crop cuts: origin from the lower left, and size.
struct CropBlock {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const CropBlock&, const CropBlock&) = default;
};

class ImageCropPopupScript final : public PopupScript {
 public:
  ImageCropPopupScript() = default;
  ImageCropPopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<Platform::ScrollRect> cropArea)
      : PopupScript(std::move(titleText)), cropArea_(std::move(cropArea)) {}
  ImageCropPopupScript(const ImageCropPopupScript& other) : PopupScript(other), cropArea_(other.cropArea_) {}

  void Initialize(std::shared_ptr<Platform::Texture> cropTexture);
  // Bound to the zoom slider: the content's scale; zooming out keeps the scroll position.
  void OnScaleChanged(float value);
  // Bound to the crop button: cuts the block, then closes.
  void OnCropClicked();

  // The block for a width by height picture at a zoom (x, y) and normalised scroll positions.
  [[nodiscard]] static CropBlock GetCropBlock(int width, int height, float scaleX, float scaleY,
                                              float horizontalPosition, float verticalPosition);

  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::Window; }
  [[nodiscard]] Platform::Event<const std::shared_ptr<Platform::Texture>&>& OnClose() noexcept { return *onClose_; }
  [[nodiscard]] const std::shared_ptr<Platform::ScrollRect>& CropArea() const noexcept { return cropArea_; }
  [[nodiscard]] const std::shared_ptr<Platform::Texture>& Cropped() const noexcept { return cropped_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<ImageCropPopupScript>(*this);
  }

 protected:
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(cropArea_);
  }

 private:
  [[nodiscard]] const std::shared_ptr<Platform::RectTransform>& Content() const;

  std::shared_ptr<Platform::ScrollRect> cropArea_;
  std::shared_ptr<Platform::Texture> texture_;
  std::shared_ptr<Platform::Texture> cropped_;
  Platform::NotCopied<Platform::Event<const std::shared_ptr<Platform::Texture>&>> onClose_;
};

}  // namespace Kelvora::App::UI::Popups

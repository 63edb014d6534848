/*
 * Turns the zoom and scroll state of a crop view into a pixel block and cuts it from the picture.
 * Initialize puts the texture on the scroll content and must run before OnCropClicked, which
 * throws without one. OnScaleChanged sets the content's scale; OnCropClicked reads it back with
 * the scroll position and passes both to GetCropBlock. OnDestroy delivers the stored result.
 */
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/AspectRatioFitter.h"
#include "Platform/Engine/UI/RawImage.h"

namespace Kelvora::App::UI::Popups {
namespace {

// A zoom below 1 would frame more than the picture holds.
double CropScale(float scale) { return std::isfinite(scale) && scale > 1 ? scale : 1.0; }

}  // namespace

const std::shared_ptr<Platform::RectTransform>& ImageCropPopupScript::Content() const {
  if (!cropArea_ || !cropArea_->Content())
    throw Platform::InvalidOperationException(Platform::Format("The popup {0} has no crop area content.", Path()));
  return cropArea_->Content();
}

void ImageCropPopupScript::Initialize(std::shared_ptr<Platform::Texture> cropTexture) {
  if (!cropTexture) throw Platform::ArgumentNullException("cropTexture");
  // Fetched before anything is changed, so a missing crop area throws with the popup still
  // untouched.
  const auto& content = Content();
  PopupScript::Initialize("Crop Image");
  texture_ = std::move(cropTexture);
  if (auto picture = content->GetComponent<Platform::RawImage>()) picture->SetTexture(texture_);
  if (auto fitter = content->GetComponent<Platform::AspectRatioFitter>())
    fitter->SetAspectRatio(static_cast<float>(static_cast<double>(texture_->Width()) / texture_->Height()));
}

void ImageCropPopupScript::OnScaleChanged(float value) {
  const auto& content = Content();
  const float previous = content->LocalScale().X;
  // Read before rescaling, because a normalized position is relative to the content's size.
  const auto position = cropArea_->NormalizedPosition();
  content->SetLocalScale({value, value, value});
  if (value < previous) cropArea_->SetNormalizedPosition(position);
}

// For 400 by 200 at zoom 2 and positions 0.5 and 1, excessX is 200, the block is 100 by 100, X is
// 0.5 * (400 - 100) = 150 and Y is 200 - 100 = 100. Both sides must be at least 1, since
// std::clamp needs a low bound no greater than the high one.
CropBlock ImageCropPopupScript::GetCropBlock(int width, int height, float scaleX, float scaleY,
                                             float horizontalPosition, float verticalPosition) {
  const double sx = CropScale(scaleX);
  const double sy = CropScale(scaleY);
  const int excessX = std::max(0, width - height);
  const int excessY = std::max(0, height - width);
  CropBlock block;
  block.Width = std::clamp(static_cast<int>((width - excessX) / sx), 1, width);
  block.Height = std::clamp(static_cast<int>((height - excessY) / sy), 1, height);
  // A NaN would pass through std::clamp, and converting it to int is undefined, so positions that
  // are not finite become 0.
  const double h = std::isfinite(horizontalPosition) ? std::clamp(horizontalPosition, 0.0f, 1.0f) : 0.0;
  const double v = std::isfinite(verticalPosition) ? std::clamp(verticalPosition, 0.0f, 1.0f) : 0.0;
  block.X = std::clamp(static_cast<int>(h * (width + (excessX - width) / sx)), 0, width - block.Width);
  block.Y = std::clamp(static_cast<int>(v * (height + (excessY - height) / sy)), 0, height - block.Height);
  return block;
}

void ImageCropPopupScript::OnCropClicked() {
  if (!texture_) throw Platform::InvalidOperationException("There is no picture to crop.");
  const auto scale = Content()->LocalScale();
  const auto block = GetCropBlock(texture_->Width(), texture_->Height(), scale.X, scale.Y,
                                  cropArea_->HorizontalNormalizedPosition(), cropArea_->VerticalNormalizedPosition());
  // Stored before Close, so that OnDestroy finds it.
  cropped_ = texture_->Crop(block.X, block.Y, block.Width, block.Height);
  Close();
}

void ImageCropPopupScript::OnDestroy() {
  PopupScript::OnDestroy();
  onClose_->Raise(cropped_);
}

}  // namespace Kelvora::App::UI::Popups

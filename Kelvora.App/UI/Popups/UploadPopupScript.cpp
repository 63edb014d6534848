/*
 * Turns the way the popup ended into one bool: confirming sets the flag before closing, and
 * destruction raises it, false if never confirmed.
 */
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"

namespace Kelvora::App::UI::Popups {

void UploadPopupScript::Initialize(std::shared_ptr<Platform::Sprite> sprite) {
  PopupScript::Initialize("Upload Image");
  if (image_) image_->SetSprite(std::move(sprite));
}

void UploadPopupScript::OnConfirmClicked() {
  confirmed_ = true;
  Close();
}

void UploadPopupScript::OnDestroy() {
  PopupScript::OnDestroy();
  onClose_->Raise(confirmed_);
}

}  // namespace Kelvora::App::UI::Popups

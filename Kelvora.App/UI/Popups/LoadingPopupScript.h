// LoadingPopupScript: the loading indicator. When its object wakes it registers itself with Back
// unavailable (PopupBaseScript::Initialize(false)) and spins loadingImage about the axis
// perpendicular to the screen by loadImageSpinSpeed degrees per game second, once per frame,
// until the image is gone. Only the popup manager's AddTask creates it.
//
// Thread rule: main thread only. Ownership: a component; loadingImage refers into its tree.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/Transform.h"

namespace Kelvora::App::UI::Popups {

class LoadingPopupScript final : public PopupBaseScript {
 public:
  LoadingPopupScript() = default;
  LoadingPopupScript(std::shared_ptr<Platform::Transform> loadingImage, float loadImageSpinSpeed)
      : loadingImage_(std::move(loadingImage)), loadImageSpinSpeed_(loadImageSpinSpeed) {}
  LoadingPopupScript(const LoadingPopupScript& other)
      : PopupBaseScript(other), loadingImage_(other.loadingImage_), loadImageSpinSpeed_(other.loadImageSpinSpeed_) {}

  [[nodiscard]] float LoadImageSpinSpeed() const noexcept { return loadImageSpinSpeed_; }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<LoadingPopupScript>(*this);
  }

 protected:
  void Awake() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupBaseScript::RemapReferences(map);
    map.Remap(loadingImage_);
  }

 private:
  Platform::Routine Spin();

  std::shared_ptr<Platform::Transform> loadingImage_;
  float loadImageSpinSpeed_ = -360;
};

}  // namespace Kelvora::App::UI::Popups

// PhotoViewPopupScript: the titled popup that pages through a list of member photos. Its content and
// operations come with the widgets that open it; for now the popup manager knows its type and
// its one-object template.
// Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/PopupScript.h"

namespace Kelvora::App::UI::Popups {

class PhotoViewPopupScript final : public PopupScript {
 public:
  PhotoViewPopupScript() = default;
  PhotoViewPopupScript(const PhotoViewPopupScript& other) : PopupScript(other) {}

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<PhotoViewPopupScript>(*this);
  }
};

}  // namespace Kelvora::App::UI::Popups

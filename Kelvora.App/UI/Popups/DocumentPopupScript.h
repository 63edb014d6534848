// DocumentPopupScript: the titled popup that shows and edits a project document's name and link. Its content and
// operations come with the widgets that open it; for now the popup manager knows its type and
// its one-object template.
// Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/PopupScript.h"

namespace Kelvora::App::UI::Popups {

class DocumentPopupScript final : public PopupScript {
 public:
  DocumentPopupScript() = default;
  DocumentPopupScript(const DocumentPopupScript& other) : PopupScript(other) {}

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<DocumentPopupScript>(*this);
  }
};

}  // namespace Kelvora::App::UI::Popups

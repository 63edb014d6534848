// GraphicRaycaster: marks a canvas as receiving pointer input. Pointer events reach the
// controls of a canvas only through the event system (see EventSystem); this component is the
// flag a renderer's hit test would read.
//
//   canvasObject->AddComponent<GraphicRaycaster>();
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Engine/Component.h"

namespace Platform {

class GraphicRaycaster final : public Component {
 public:
  GraphicRaycaster() = default;
  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<GraphicRaycaster>(*this); }
};

}  // namespace Platform

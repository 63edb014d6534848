// AnchoredChild: the object-tree builders' child with a rectangle between two anchors, flush
// with them (no offsets); a null parent makes a scene root.
//
//   auto bar = AnchoredChild("Bar", video, {0, 0}, {1, 0.15f});     // the bottom 15 %
//
// Thread rule: main thread only. Ownership: the object belongs to parent (or the active scene).
#pragma once

#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::App::UI {

inline std::shared_ptr<Platform::GameObject> AnchoredChild(const std::string& name,
                                                           const std::shared_ptr<Platform::GameObject>& parent,
                                                           Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  auto object = Platform::GameObject::Create(name, parent);
  auto rect = object->AddComponent<Platform::RectTransform>();
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
  return object;
}

}  // namespace Kelvora::App::UI

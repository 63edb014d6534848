// Canvas: the root of a drawn UI tree. Its sort order stacks canvases: a renderer draws them
// in ascending order, so the larger order is on top.
//
//   auto canvas = go->AddComponent<Canvas>();
//   canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);   // over the whole screen
//   canvas->SetSortingOrder(2000);
//   auto root = Canvas::RootCanvasOf(*button->Owner());      // the outermost canvas above it
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Layout.h"

namespace Platform {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
PLATFORM_ENUM_NAMES(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)

class Canvas final : public Component {
 public:
  Canvas() = default;

  [[nodiscard]] RenderMode GetRenderMode() const noexcept { return renderMode_; }
  void SetRenderMode(RenderMode mode) { SetLayoutValue(*this, renderMode_, mode); }
  [[nodiscard]] int SortingOrder() const noexcept { return sortingOrder_; }
  void SetSortingOrder(int order) { SetLayoutValue(*this, sortingOrder_, order); }
  // A nested canvas sorts on its own only with this set.
  [[nodiscard]] bool OverrideSorting() const noexcept { return overrideSorting_; }
  void SetOverrideSorting(bool value) { SetLayoutValue(*this, overrideSorting_, value); }

  // The outermost canvas on the object or its ancestors, or null.
  [[nodiscard]] static std::shared_ptr<Canvas> RootCanvasOf(const GameObject& object);
  [[nodiscard]] bool IsRootCanvas() const;

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<Canvas>(*this); }

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
};

}  // namespace Platform

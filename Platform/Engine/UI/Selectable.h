// Selectable: the base of the UI controls that take input (Button, Toggle, Slider,
// InputField, Dropdown, ScrollRect is not one): an interactable flag, a colour block for its
// states, a target graphic, pointer state, selection (focus) and the control below it.
//
//   button->SetInteractable(false);       // refuses clicks; shows the disabled colour
//   field->Select();                      // becomes the selected object (focus)
//   field->SetSelectOnDown(nextField);    // what Tab or the keyboard's done key moves to
//
// IsInteractable is the flag combined with the canvas groups above the control. The pointer
// handlers are public (the event system calls them) and virtual, so a derived control adds to
// them and calls the base.
//
// Thread rule: main thread only. Ownership: a component of its object; links to other controls
// and graphics are weak or shared references, never ownership of their objects.
#pragma once

#include <memory>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Color.h"
#include "Platform/Engine/UI/EventHandlers.h"
#include "Platform/Engine/UI/Graphic.h"

namespace Platform {

struct ColorBlock {
  Color NormalColor{1, 1, 1, 1};
  Color HighlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color PressedColor{0.78f, 0.78f, 0.78f, 1};
  Color SelectedColor{0.96f, 0.96f, 0.96f, 1};
  Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float ColorMultiplier = 1;
  float FadeDuration = 0.1f;
  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
PLATFORM_ENUM_NAMES(SelectionState, Normal, Highlighted, Pressed, Selected, Disabled)

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  Selectable() = default;

  [[nodiscard]] bool Interactable() const noexcept { return interactable_; }
  virtual void SetInteractable(bool value) { interactable_ = value; }
  // The flag, and every canvas group above (up to one that ignores its parents) interactable.
  [[nodiscard]] bool IsInteractable() const;

  [[nodiscard]] const ColorBlock& Colors() const noexcept { return colors_; }
  void SetColors(const ColorBlock& colors) { colors_ = colors; }
  [[nodiscard]] const std::shared_ptr<Graphic>& TargetGraphic() const noexcept { return targetGraphic_; }
  void SetTargetGraphic(std::shared_ptr<Graphic> graphic) { targetGraphic_ = std::move(graphic); }
  // The colour of the current state from the colour block.
  [[nodiscard]] Color StateColor() const;

  [[nodiscard]] std::shared_ptr<Selectable> SelectOnDown() const { return selectOnDown_.lock(); }
  void SetSelectOnDown(const std::shared_ptr<Selectable>& below) { selectOnDown_ = below; }
  [[nodiscard]] std::shared_ptr<Selectable> SelectOnUp() const { return selectOnUp_.lock(); }
  void SetSelectOnUp(const std::shared_ptr<Selectable>& above) { selectOnUp_ = above; }
  // The control below when it exists and is active and interactable, else null.
  [[nodiscard]] std::shared_ptr<Selectable> FindSelectableOnDown() const;

  // Makes this control's object the selected one (when active).
  void Select();
  [[nodiscard]] bool IsSelected() const;
  [[nodiscard]] bool IsPointerInside() const noexcept { return pointer_->inside; }
  [[nodiscard]] bool IsPointerDown() const noexcept { return pointer_->down; }
  [[nodiscard]] SelectionState CurrentSelectionState() const;

  void OnPointerEnter(const PointerEventData& data) override;
  void OnPointerExit(const PointerEventData& data) override;
  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnSelect(const PointerEventData& data) override;
  void OnDeselect(const PointerEventData& data) override;

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Selectable>(*this); }

 protected:
  void OnDisable() override;
  void RemapReferences(const ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(targetGraphic_, selectOnDown_, selectOnUp_);
  }

 private:
  bool interactable_ = true;
  ColorBlock colors_;
  std::shared_ptr<Graphic> targetGraphic_;
  std::weak_ptr<Selectable> selectOnDown_;
  std::weak_ptr<Selectable> selectOnUp_;
  // Where the pointer and the selection are: a copy of the control starts without them.
  struct PointerState {
    bool inside = false;
    bool down = false;
    bool selected = false;
  };
  NotCopied<PointerState> pointer_;
};

}  // namespace Platform

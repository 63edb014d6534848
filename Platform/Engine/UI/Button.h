// Button: a control that raises OnClick when clicked (a tap, or submit while selected).
//
//   auto back = go->AddComponent<Button>();
//   Subscription token = back->OnClick().Subscribe([] { GoBack(); });
//   back->OnClick().AddListener(screen, &Screen::GoBack);   // a template's listener: copied with it
//   back->SetInteractable(false);         // clicks now do nothing
//
// A click does nothing unless the button is enabled, its object is active in the hierarchy and
// it is interactable (its flag and the canvas groups above it).
// Thread rule: main thread only; handlers run on the main thread. Ownership: a component.
#pragma once

#include <memory>

#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Selectable.h"

namespace Platform {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Button() = default;

  [[nodiscard]] ControlEvent<>& OnClick() noexcept { return onClick_; }
  // Raises OnClick when the button may be clicked (see above); answers whether it did.
  bool Click();

  void OnPointerClick(const PointerEventData& data) override;
  void OnSubmit(const PointerEventData& data) override;

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Button>(*this); }

 protected:
  void RemapReferences(const ReferenceMap& map) override {
    Selectable::RemapReferences(map);
    map.Remap(onClick_);
  }

 private:
  ControlEvent<> onClick_;
};

}  // namespace Platform

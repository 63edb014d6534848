// The interfaces by which components receive UI events from the event system (see
// EventSystem). A component implements the ones it handles; the event system calls them only
// on components that are enabled on objects active in the hierarchy.
//
//   class Hover final : public Component, public IPointerEnterHandler, public IPointerExitHandler {
//     void OnPointerEnter(const PointerEventData&) override { over_ = true; }
//     void OnPointerExit(const PointerEventData&) override { over_ = false; }
//   };
//
// Thread rule: main thread only.
#pragma once

#include "Platform/Engine/UI/PointerEventData.h"

namespace Platform {

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& data) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& data) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& data) = 0;
};
// Selection (focus) moves between objects; the data names the pointer that moved it, if any.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect(const PointerEventData& data) = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect(const PointerEventData& data) = 0;
};
class ISubmitHandler {
 public:
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit(const PointerEventData& data) = 0;
};
class ICancelHandler {
 public:
  virtual ~ICancelHandler() = default;
  virtual void OnCancel(const PointerEventData& data) = 0;
};

}  // namespace Platform

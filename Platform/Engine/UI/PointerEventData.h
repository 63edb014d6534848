// PointerEventData: what one pointer event carries to the UI handlers: the button, the
// position, the scroll amount and the object under the pointer.
//
//   PointerEventData data;
//   data.ScrollDelta = {0, -1};              // one notch down
//   EventSystem::Scroll(*content, data);
//
// Thread rule: a value; main thread (it names engine objects).
#pragma once

#include <memory>

#include "Platform/Engine/Vector.h"

namespace Platform {

class GameObject;

struct PointerEventData {
  // 0 is the primary pointer (a touch on a device).
  int Button = 0;
  Vector2 Position;
  Vector2 ScrollDelta;
  // The object the pointer is over (set by the event system when it routes the event).
  std::weak_ptr<GameObject> CurrentTarget;
};

}  // namespace Platform

// SafeEvent: a SafeEventBase of handlers without arguments, with Invoke.
//
//   SafeEvent closed;
//   closed.Add(popup, [p = popup.get()] { p->Release(); });
//   closed.Invoke();       // last added first; handlers of destroyed owners are dropped
//
// Thread rule: main thread only. Ownership: see SafeEventBase.
#pragma once

#include "TovixTools.Widgets/SafeEventBase.h"

namespace TovixTools::Widgets {

class SafeEvent final : public SafeEventBase<> {
 public:
  SafeEvent() = default;
  // Calls the handlers from the last added to the first (see SafeEventBase::InvokeHandlers).
  void Invoke() { InvokeHandlers(); }
};

}  // namespace TovixTools::Widgets

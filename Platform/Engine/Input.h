// Input: what went down during the current frame, and what is held.
//
//   if (Input::BackDown()) GoBack();              // Escape or mouse button 3
//   if (Input::GetMouseButtonDown(0)) ...         // the primary pointer was pressed
//   if (!Input::AnyKey()) ...                     // nothing held or pressed this frame
//   Input::InjectKeyDown(KeyCode::Escape);        // tests and platform glue: seen next frame
//   Input::InjectMouseButtonHeld(0, true);        // a touch that stays down until released
//
// Injected input is latched at the start of the next frame: a key or button that went down is
// seen during exactly that frame (a tap, pressed and released at once); a held one is seen from
// that frame on until it is injected as released.
//
// Thread rule: main thread only.
#pragma once

#include "Platform/Core/EnumNames.h"

namespace Platform {

enum class KeyCode { None, Backspace, Tab, Return, Escape, Space, Delete, UpArrow, DownArrow, LeftArrow, RightArrow };
PLATFORM_ENUM_NAMES(KeyCode, None, Backspace, Tab, Return, Escape, Space, Delete, UpArrow, DownArrow, LeftArrow,
                    RightArrow)

class Input final {
 public:
  // Mouse button 3 is the pointer's back button.
  static constexpr int BackMouseButton = 3;

  [[nodiscard]] static bool GetKeyDown(KeyCode key);
  // Button 0 is the primary pointer (a touch on a device).
  [[nodiscard]] static bool GetMouseButtonDown(int button);
  // The back request of this frame: Escape (the device's back key) or mouse button 3.
  [[nodiscard]] static bool BackDown();
  // Held this frame (a key or button that went down this frame counts as held in it).
  [[nodiscard]] static bool GetKey(KeyCode key);
  [[nodiscard]] static bool GetMouseButton(int button);
  // Any key, button or touch held (or gone down) this frame.
  [[nodiscard]] static bool AnyKey();

  static void InjectKeyDown(KeyCode key);
  static void InjectMouseButtonDown(int button);
  // A key or button pressed (held true) or released (held false) from the next frame on.
  static void InjectKeyHeld(KeyCode key, bool held);
  static void InjectMouseButtonHeld(int button, bool held);
};

}  // namespace Platform

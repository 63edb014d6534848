// Input: what went down during the current frame.
//
//   if (Input::BackDown()) GoBack();              // Escape or mouse button 3
//   if (Input::GetMouseButtonDown(0)) ...         // the primary pointer was pressed
//   Input::InjectKeyDown(KeyCode::Escape);        // tests and platform glue: seen next frame
//
// Injected input is latched at the start of the next frame and seen during exactly that frame.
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

  static void InjectKeyDown(KeyCode key);
  static void InjectMouseButtonDown(int button);
};

}  // namespace Platform

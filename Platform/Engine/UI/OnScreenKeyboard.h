// OnScreenKeyboard: the device keyboard that an input field opens while it has focus.
//
//   OnScreenKeyboard::SetSupported(true);            // tests: behave like a phone
//   field->Select();                                 // opens field->Keyboard()
//   field->Keyboard()->SetStatus(KeyboardStatus::Done);   // the user pressed done
//
// Without support (the default on this machine) no keyboard opens and Keyboard() stays null.
// Thread rule: main thread only. Ownership: shared by the field that opened it and its readers.
#pragma once

#include <string>
#include <utility>

#include "Platform/Core/EnumNames.h"

namespace Platform {

enum class KeyboardStatus { Visible, Done, Canceled, LostFocus };
PLATFORM_ENUM_NAMES(KeyboardStatus, Visible, Done, Canceled, LostFocus)

class OnScreenKeyboard final {
 public:
  [[nodiscard]] static bool IsSupported() noexcept;
  static void SetSupported(bool supported) noexcept;

  [[nodiscard]] KeyboardStatus Status() const noexcept { return status_; }
  void SetStatus(KeyboardStatus status) noexcept { status_ = status; }
  // True while shown on screen.
  [[nodiscard]] bool Active() const noexcept { return active_; }
  void SetActive(bool active) noexcept { active_ = active; }
  [[nodiscard]] const std::string& Text() const noexcept { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

 private:
  KeyboardStatus status_ = KeyboardStatus::Visible;
  bool active_ = true;
  std::string text_;
};

}  // namespace Platform

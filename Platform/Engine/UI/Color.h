// Color: a colour with red, green, blue and alpha from 0 to 1, as UI graphics take it.
//
//   image->SetColor(Color::White());
//   image->SetColor({1, 1, 1, 0});        // fully transparent
//   Color tint;
//   if (Color::TryParseHtmlString("#3a7bd5", tint)) image->SetColor(tint);
//
// Thread rule: a value; any thread.
#pragma once

#include <string_view>

namespace Platform {

struct Color {
  float R = 1;
  float G = 1;
  float B = 1;
  float A = 1;

  friend bool operator==(const Color&, const Color&) = default;
  [[nodiscard]] static constexpr Color White() { return {1, 1, 1, 1}; }
  [[nodiscard]] static constexpr Color Clear() { return {0, 0, 0, 0}; }

  // An HTML colour: "#" and 3, 4, 6 or 8 hexadecimal digits (RGB, RGBA, RRGGBB, RRGGBBAA; alpha
  // opaque when left out), or a basic colour name in any case ("red", "cyan", "grey", ...).
  // False, with `color` untouched, for anything else.
  static bool TryParseHtmlString(std::string_view text, Color& color);
};

}  // namespace Platform

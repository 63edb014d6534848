// Color: a colour with red, green, blue and alpha from 0 to 1, as UI graphics take it.
//
//   image->SetColor(Color::White());
//   image->SetColor({1, 1, 1, 0});        // fully transparent
//
// Thread rule: a value; any thread.
#pragma once

namespace Platform {

struct Color {
  float R = 1;
  float G = 1;
  float B = 1;
  float A = 1;

  friend bool operator==(const Color&, const Color&) = default;
  [[nodiscard]] static constexpr Color White() { return {1, 1, 1, 1}; }
  [[nodiscard]] static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace Platform

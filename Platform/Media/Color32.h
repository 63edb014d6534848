// Color32: one RGBA pixel with 8-bit channels, as textures store it.
//
//   Platform::Color32 red{255, 0, 0, 255};
//   texture.SetPixel(0, 0, red);
//
// A plain value; copy freely.
#pragma once

#include <cstdint>

namespace Platform {

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  friend bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace Platform

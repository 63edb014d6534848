// The PNG and JPEG codecs behind Texture. Pixels are RGBA8, bottom row first.
// Decoders never throw for bad input: they answer nothing and say why in `error`.
// Only Texture.cpp includes this header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Media/Color32.h"

namespace Platform::internal {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;
};

// Decoded images larger than these are refused before any pixel memory is taken.
struct DecodeLimits {
  int maxDimension;
  std::size_t maxPixels;
};

[[nodiscard]] bool LooksLikePng(std::span<const std::uint8_t> bytes) noexcept;
[[nodiscard]] bool LooksLikeJpeg(std::span<const std::uint8_t> bytes) noexcept;

[[nodiscard]] std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> bytes, DecodeLimits limits,
                                                    std::string& error);
// `warnings` receives the decoder's notes about damaged but readable data.
[[nodiscard]] std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> bytes, DecodeLimits limits,
                                                     std::string& error, std::vector<std::string>& warnings);

// Encoding failures throw InvalidOperationException.
[[nodiscard]] std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<Color32>& pixels);
[[nodiscard]] std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::vector<Color32>& pixels,
                                                   int quality);

}  // namespace Platform::internal

// Texture: an RGBA8 picture held on the CPU, rows stored from the bottom up (pixel (0, 0)
// is the lower-left corner). Decodes PNG and JPEG, encodes PNG and JPEG, and offers
// pixel access, cropping and resampling.
//
//   auto texture = std::make_shared<Platform::Texture>(1, 1);
//   if (!texture->LoadImage(bytes)) { /* undecodable; a warning went to WarningSink */ }
//   auto square = texture->Crop(0, 0, 64, 64);
//   texture->Scale(512, 384);                       // trilinear unless told otherwise
//   std::vector<std::uint8_t> jpg = texture->EncodeToJPG();
//
// Thread rule: not synchronised; one thread at a time (the main thread in the app).
// Ownership: shared through std::shared_ptr by sprites, images and caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Platform/Core/EnumNames.h"
#include "Platform/Media/Color32.h"

namespace Platform {

// How Scale samples the source: nearest pixel, bilinear, or bilinear across a mip chain.
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
PLATFORM_ENUM_NAMES(FilterMode, Point, Bilinear, Trilinear)

class Texture final {
 public:
  // Quality of EncodeToJPG (0 to 100).
  static constexpr int JpegQuality = 75;
  // Largest width or height a texture may have; larger images are refused when decoded.
  static constexpr int MaxDimension = 16384;
  // Largest pixel count a texture may have (256 MiB of RGBA).
  static constexpr std::size_t MaxPixels = std::size_t{1} << 26;

  // A width by height texture of transparent black. Sizes below 1 or above the limits
  // throw ArgumentOutOfRangeException.
  Texture(int width, int height);

  [[nodiscard]] int Width() const noexcept { return width_; }
  [[nodiscard]] int Height() const noexcept { return height_; }
  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  // Counts the changes to the pixels or the size, so a drawer can tell a changed picture from
  // the one it already has.
  [[nodiscard]] std::uint64_t Version() const noexcept { return version_; }
  void SetName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] FilterMode GetFilterMode() const noexcept { return filterMode_; }
  void SetFilterMode(FilterMode mode) noexcept { filterMode_ = mode; }

  // Pixel (x, y) counted from the lower left; outside the texture throws ArgumentOutOfRangeException.
  [[nodiscard]] Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 color);
  // All pixels, row by row from the bottom row up.
  [[nodiscard]] const std::vector<Color32>& GetPixels32() const noexcept { return pixels_; }
  // Replaces all pixels; the count must be Width() * Height() (else ArgumentException).
  void SetPixels32(std::vector<Color32> pixels);
  // The block of blockWidth by blockHeight pixels whose lower-left corner is (x, y), bottom row first.
  [[nodiscard]] std::vector<Color32> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
  // Writes such a block; the count must match and the block must lie inside the texture.
  void SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> pixels);

  // A new texture holding the block at (x, y) of the given size; the block must lie inside.
  [[nodiscard]] std::shared_ptr<Texture> Crop(int x, int y, int blockWidth, int blockHeight) const;
  // Changes the size and clears every pixel to transparent black.
  void Reinitialize(int width, int height);
  // Resamples the picture in place to width by height and keeps mode as the filter mode.
  void Scale(int width, int height, FilterMode mode = FilterMode::Trilinear);

  // Decodes PNG or JPEG bytes (told apart by their signature) and takes the image's size and
  // pixels. Undecodable input answers false, writes a warning to WarningSink and leaves the
  // texture unchanged. JPEG data that is damaged but still readable (a cut-off scan) loads,
  // with a warning naming the damage.
  bool LoadImage(std::span<const std::uint8_t> bytes);
  // Lossless PNG with alpha.
  [[nodiscard]] std::vector<std::uint8_t> EncodeToPNG() const;
  // Baseline JPEG at JpegQuality; alpha is dropped.
  [[nodiscard]] std::vector<std::uint8_t> EncodeToJPG() const;

 private:
  void CheckBlock(int x, int y, int blockWidth, int blockHeight) const;

  int width_;
  int height_;
  std::vector<Color32> pixels_;
  std::string name_;
  FilterMode filterMode_ = FilterMode::Bilinear;
  std::uint64_t version_ = 0;
};

}  // namespace Platform

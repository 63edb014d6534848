/*
 * Keeps a picture as one array of pixels, row after row, and edits, crops, resamples, decodes and
 * encodes it. Sizes and blocks are checked before memory is allocated or pixels change, so a
 * rejected argument leaves the texture as it was. Changes to existing pixels raise version_, by
 * which a holder can notice them. Scale works from a copy of the source, with a chain of halved
 * levels in trilinear mode, and swaps in the result at the end.
 */
#include "Platform/Media/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Media/WarningSink.h"
#include "Platform/Media/internal/ImageCodec.h"

namespace Platform {
namespace {

void CheckSize(int width, int height) {
  if (width < 1 || width > Texture::MaxDimension) {
    throw ArgumentOutOfRangeException("width", "Texture width must be between 1 and the largest dimension.",
                                      std::to_string(width));
  }
  if (height < 1 || height > Texture::MaxDimension) {
    throw ArgumentOutOfRangeException("height", "Texture height must be between 1 and the largest dimension.",
                                      std::to_string(height));
  }
  // Widened before multiplying, so the product cannot overflow an int.
  if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > Texture::MaxPixels) {
    throw ArgumentOutOfRangeException("width", "Texture has more pixels than allowed.", std::to_string(width));
  }
}

// A level of the resampling source: its size and pixels, bottom row first.
struct Level {
  int width;
  int height;
  std::vector<Color32> pixels;

  [[nodiscard]] const Color32& At(int x, int y) const {
    // Coordinates outside the level repeat its edge pixel, which lets the bilinear sampler ask for
    // neighbours one step beyond the border.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};

using Sample = std::array<float, 4>;

Sample ToSample(const Color32& c) { return {float(c.r), float(c.g), float(c.b), float(c.a)}; }

Color32 ToColor(const Sample& s) {
  // Rounds to the nearest value and clamps before narrowing, so a result slightly out of range
  // cannot wrap around.
  auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return {channel(s[0]), channel(s[1]), channel(s[2]), channel(s[3])};
}

Sample Lerp(const Sample& a, const Sample& b, float t) {
  Sample out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
  return out;
}

// Bilinear sample of `level` for target pixel (x, y) of a targetWidth by targetHeight picture,
// pixel centres aligned.
Sample SampleBilinear(const Level& level, int x, int y, int targetWidth, int targetHeight) {
  // Halving a width of 4 puts target pixel 0 at u = 0.5 * 4 / 2 - 0.5 = 0.5, an even mix of
  // columns 0 and 1. Doubling a width of 2 puts it at -0.25, where both neighbours clamp to column
  // 0.
  const float u =
      (static_cast<float>(x) + 0.5f) * static_cast<float>(level.width) / static_cast<float>(targetWidth) - 0.5f;
  const float v =
      (static_cast<float>(y) + 0.5f) * static_cast<float>(level.height) / static_cast<float>(targetHeight) - 0.5f;
  // floor, not a plain cast: -0.25 must give -1, so that the fraction is 0.75 and not negative.
  const int x0 = static_cast<int>(std::floor(u));
  const int y0 = static_cast<int>(std::floor(v));
  const float fx = u - static_cast<float>(x0);
  const float fy = v - static_cast<float>(y0);
  const Sample bottom = Lerp(ToSample(level.At(x0, y0)), ToSample(level.At(x0 + 1, y0)), fx);
  const Sample top = Lerp(ToSample(level.At(x0, y0 + 1)), ToSample(level.At(x0 + 1, y0 + 1)), fx);
  return Lerp(bottom, top, fy);
}

// Averages blocks of 2 by 2 pixels. An odd last column or row is left out (5 wide becomes 2, from
// columns 0 to 3), while a side of 1 stays 1 and its pixel is read twice by way of the clamping in
// At.
Level HalfLevel(const Level& source) {
  Level out{std::max(1, source.width / 2), std::max(1, source.height / 2), {}};
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      Sample sum{};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const Sample s = ToSample(source.At(2 * x + dx, 2 * y + dy));
          for (std::size_t i = 0; i < 4; ++i) sum[i] += s[i] / 4.0f;
        }
      }
      out.pixels[static_cast<std::size_t>(y) * out.width + x] = ToColor(sum);
    }
  }
  return out;
}

}  // namespace

Texture::Texture(int width, int height) : width_(width), height_(height) {
  // Must come before the allocation: a negative size cast to size_t would become huge.
  CheckSize(width, height);
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32{});
}

void Texture::CheckBlock(int x, int y, int blockWidth, int blockHeight) const {
  if (x < 0 || x >= width_)
    throw ArgumentOutOfRangeException("x", "The block lies outside the texture.", std::to_string(x));
  if (y < 0 || y >= height_)
    throw ArgumentOutOfRangeException("y", "The block lies outside the texture.", std::to_string(y));
  // Compared with the room left instead of adding x and blockWidth, which could overflow. x is
  // already known to be inside, so the room is at least 1.
  if (blockWidth < 1 || blockWidth > width_ - x) {
    throw ArgumentOutOfRangeException("blockWidth", "The block lies outside the texture.", std::to_string(blockWidth));
  }
  if (blockHeight < 1 || blockHeight > height_ - y) {
    throw ArgumentOutOfRangeException("blockHeight", "The block lies outside the texture.",
                                      std::to_string(blockHeight));
  }
}

Color32 Texture::GetPixel(int x, int y) const {
  CheckBlock(x, y, 1, 1);
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Texture::SetPixel(int x, int y, Color32 color) {
  CheckBlock(x, y, 1, 1);
  pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
  ++version_;
}

void Texture::SetPixels32(std::vector<Color32> pixels) {
  if (pixels.size() != pixels_.size()) {
    throw ArgumentException(Format("Expected {0} pixels but got {1}.", pixels_.size(), pixels.size()), "pixels");
  }
  pixels_ = std::move(pixels);
  ++version_;
}

std::vector<Color32> Texture::GetPixels(int x, int y, int blockWidth, int blockHeight) const {
  CheckBlock(x, y, blockWidth, blockHeight);
  std::vector<Color32> out;
  out.reserve(static_cast<std::size_t>(blockWidth) * blockHeight);
  for (int row = y; row < y + blockHeight; ++row) {
    // A block's rows are not adjacent in the full picture, so they are copied one by one; the
    // result is packed without gaps.
    const auto begin = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + x;
    out.insert(out.end(), begin, begin + blockWidth);
  }
  return out;
}

void Texture::SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> pixels) {
  CheckBlock(x, y, blockWidth, blockHeight);
  const auto expected = static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight);
  if (pixels.size() != expected) {
    throw ArgumentException(Format("Expected {0} pixels but got {1}.", expected, pixels.size()), "pixels");
  }
  for (int row = 0; row < blockHeight; ++row) {
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * blockWidth, blockWidth,
                pixels_.begin() + static_cast<std::ptrdiff_t>(y + row) * width_ + x);
  }
  ++version_;
}

std::shared_ptr<Texture> Texture::Crop(int x, int y, int blockWidth, int blockHeight) const {
  // Also checks the block, so a bad one throws before the new texture is made.
  auto block = GetPixels(x, y, blockWidth, blockHeight);
  auto out = std::make_shared<Texture>(blockWidth, blockHeight);
  out->pixels_ = std::move(block);
  out->filterMode_ = filterMode_;
  return out;
}

void Texture::Reinitialize(int width, int height) {
  CheckSize(width, height);
  width_ = width;
  height_ = height;
  // The old picture is not kept; each pixel becomes zero in all four channels.
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32{});
  ++version_;
}

void Texture::Scale(int width, int height, FilterMode mode) {
  CheckSize(width, height);
  filterMode_ = mode;
  std::vector<Level> levels;
  // Level 0 is a full copy of the source.
  levels.push_back(Level{width_, height_, pixels_});
  // Halves down to a single pixel: 8 by 4 gives 4 by 2, 2 by 1 and 1 by 1.
  if (mode == FilterMode::Trilinear) {
    while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(HalfLevel(levels.back()));
  }

  // Mip level chosen by how much the picture shrinks (0 when it grows).
  const float shrink = std::max(static_cast<float>(width_) / static_cast<float>(width),
                                static_cast<float>(height_) / static_cast<float>(height));
  // The axis that shrinks more decides. From 256 to 100 pixels shrink is 2.56 and lod about 1.36,
  // so levels 1 and 2 are mixed with 36 percent of level 2. Without a chain there is one level,
  // and the clamp gives 0.
  const float lod = std::clamp(shrink > 1.0f ? std::log2(shrink) : 0.0f, 0.0f, static_cast<float>(levels.size() - 1));
  const auto lower = static_cast<std::size_t>(std::floor(lod));
  const std::size_t upper = std::min(lower + 1, levels.size() - 1);
  const float blend = lod - static_cast<float>(lower);

  std::vector<Color32> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Color32 color;
      if (mode == FilterMode::Point) {
        // The product is taken in 64 bits against overflow. Since x is below width, the result
        // stays below width_: going from 4 to 2 picks columns 0 and 2.
        const int sx = static_cast<int>(static_cast<std::int64_t>(x) * width_ / width);
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * height_ / height);
        color = levels[0].At(sx, sy);
      } else if (mode == FilterMode::Bilinear || upper == lower) {
        color = ToColor(SampleBilinear(levels[mode == FilterMode::Bilinear ? 0 : lower], x, y, width, height));
      } else {
        color = ToColor(Lerp(SampleBilinear(levels[lower], x, y, width, height),
                             SampleBilinear(levels[upper], x, y, width, height), blend));
      }
      out[static_cast<std::size_t>(y) * width + x] = color;
    }
  }
  // The size changes only now, because the loops above still read the old one.
  width_ = width;
  height_ = height;
  pixels_ = std::move(out);
  ++version_;
}

bool Texture::LoadImage(std::span<const std::uint8_t> bytes) {
  const internal::DecodeLimits limits{MaxDimension, MaxPixels};
  std::string error;
  std::vector<std::string> notes;
  std::optional<internal::DecodedImage> image;
  const char* kind = "image";
  // The format is judged from the data itself; the caller does not name it.
  if (internal::LooksLikePng(bytes)) {
    kind = "PNG";
    image = internal::DecodePng(bytes, limits, error);
  } else if (internal::LooksLikeJpeg(bytes)) {
    kind = "JPEG";
    image = internal::DecodeJpeg(bytes, limits, error, notes);
  } else {
    error = bytes.empty() ? "no data" : "not a PNG or JPEG image";
  }
  // A failed decode is logged and returns false, with the old picture, size and version intact.
  if (!image) {
    WarningSink::Write(Format("Could not decode {0} ({1} bytes): {2}", kind, bytes.size(), error));
    return false;
  }
  // A damaged JPEG that still gave a picture is loaded, with one warning for each note.
  for (const auto& note : notes) WarningSink::Write(Format("JPEG data is damaged but was read: {0}", note));
  // The texture takes the size of the image, whatever size it had before.
  width_ = image->width;
  height_ = image->height;
  pixels_ = std::move(image->pixels);
  ++version_;
  return true;
}

std::vector<std::uint8_t> Texture::EncodeToPNG() const { return internal::EncodePng(width_, height_, pixels_); }

std::vector<std::uint8_t> Texture::EncodeToJPG() const {
  return internal::EncodeJpeg(width_, height_, pixels_, JpegQuality);
}

}  // namespace Platform

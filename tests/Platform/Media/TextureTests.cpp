/*
 * Checks decoding, encoding, cropping, scaling and change counting of textures, plus the making of
 * sprites. Pixel (0, 0) is the lower left, while image files store their top row first, so a
 * decode has to flip the rows and the expected lists run bottom row first. PNG bytes from fixtures
 * and a JPEG encoded here go through LoadImage; PNG results are compared exactly, JPEG results
 * within a tolerance. The codec tests share a fixture that records warnings, so they can demand
 * silence from a good decode and one warning from a refused one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "Platform/Media/WarningSink.h"
#include "tests/Platform/Media/ImageFixtures.h"

using Platform::Color32;
using Platform::FilterMode;
using Platform::Texture;

namespace {

constexpr Color32 Red{255, 0, 0, 255};
constexpr Color32 Green{0, 255, 0, 255};
constexpr Color32 Blue{0, 0, 255, 255};
constexpr Color32 White{255, 255, 255, 255};

// Records what the media code warns about, for the life of one test.
class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set returns the handler it replaces. TearDown must put that one back, because this lambda
    // holds a pointer to the fixture, which is destroyed after the test.
    previous_ = Platform::WarningSink::Set([this](const std::string& text) { warnings_.push_back(text); });
  }
  void TearDown() override { Platform::WarningSink::Set(std::move(previous_)); }

  std::vector<std::string> warnings_;

 private:
  Platform::WarningSink::Handler previous_;
};

// Writes a 32 by 32 JPEG of four 16 by 16 quadrants straight through libjpeg, rows top first,
// so the orientation the decoder produces is checked against an encoder that is not ours.
// Top: red, green. Bottom: blue, white.
std::vector<std::uint8_t> QuadrantJpeg() {
  constexpr int size = 32;
  std::vector<std::uint8_t> rgb(size * size * 3);
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      const Color32 c = row < 16 ? (col < 16 ? Red : Green) : (col < 16 ? Blue : White);
      // Three bytes a pixel, rows packed without padding: row 1, column 2 starts at (32 + 2) * 3 =
      // 102.
      std::uint8_t* p = &rgb[(row * size + col) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error handler has to be in place before the compressor is created, since creating it can
  // already report an error.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  // With a null buffer and zero length, libjpeg allocates the output itself and enlarges it as
  // needed. The caller then owns it and has to release it with free.
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = size;
  info.image_height = size;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. The quality follows
  // because the defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // libjpeg advances next_scanline as it accepts rows, so the loop needs no counter of its own.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &rgb[info.next_scanline * size * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The address and length are final only after jpeg_finish_compress. Destroying the compressor
  // doesn't release this buffer, so it can still be copied here.
  std::vector<std::uint8_t> out(buffer, buffer + length);
  std::free(buffer);
  return out;
}

::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance) {
  // The bytes are widened to int before subtracting, so a negative difference doesn't wrap. A
  // difference equal to the tolerance still passes.
  auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
      off(actual.a, expected.a)) {
    return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ", " << int(actual.a) << ") is not within " << tolerance << " of ("
                                         << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b)
                                         << ", " << int(expected.a) << ")";
  }
  return ::testing::AssertionSuccess();
}

// Every pixel of `texture` at least `margin` from its border, against one colour.
void ExpectFlat(const Texture& texture, Color32 expected, int tolerance, int margin) {
  // A 16 by 16 texture with margin 2 is checked from 2 to 13 both ways. The fatal assertion leaves
  // this helper at the first bad pixel, but the calling test goes on.
  for (int y = margin; y < texture.Height() - margin; ++y) {
    for (int x = margin; x < texture.Width() - margin; ++x) {
      ASSERT_TRUE(Near(texture.GetPixel(x, y), expected, tolerance)) << "at " << x << ", " << y;
    }
  }
}

}  // namespace

using TextureCodec = MediaTest;

TEST_F(TextureCodec, PngDecodesWithTheLowerLeftOrigin) {
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>* bytes;
    int width;
    int height;
    std::vector<Color32> bottomUp;
  };
  // Index 0 is pixel (0, 0). In the 3 by 2 image, index 3 is therefore (0, 1), the red pixel that
  // begins the file's top row.
  const Case cases[] = {
      {"rgba", &ImageFixtures::RgbaPng, 3, 2, {{255, 255, 255, 128}, {0, 0, 0, 0}, {10, 20, 30, 40}, Red, Green, Blue}},
      {"grey",
       &ImageFixtures::GrayPng,
       2,
       2,
       {{100, 100, 100, 255}, {200, 200, 200, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at a size that no case has, so the width and height must come from the decoded image.
    Texture texture(1, 1);
    ASSERT_TRUE(texture.LoadImage(*c.bytes));
    EXPECT_EQ(texture.Width(), c.width);
    EXPECT_EQ(texture.Height(), c.height);
    EXPECT_EQ(texture.GetPixels32(), c.bottomUp);
  }
  EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(TextureCodec, PngCropAndReEncodeKeepsPixelsExactly) {
  Texture source(1, 1);
  ASSERT_TRUE(source.LoadImage(ImageFixtures::RgbaPng));
  // The right two columns: bottom row (transparent black, (10,20,30,40)), top row (green, blue).
  auto cropped = source.Crop(1, 0, 2, 2);
  const std::vector<Color32> expected{{0, 0, 0, 0}, {10, 20, 30, 40}, Green, Blue};
  ASSERT_EQ(cropped->GetPixels32(), expected);

  Texture reloaded(1, 1);
  // Exact equality also shows that colour isn't multiplied by alpha on the way. At alpha 40 a red
  // of 10 would be stored as 2 and come back as 13.
  ASSERT_TRUE(reloaded.LoadImage(cropped->EncodeToPNG()));
  EXPECT_EQ(reloaded.Width(), 2);
  EXPECT_EQ(reloaded.Height(), 2);
  EXPECT_EQ(reloaded.GetPixels32(), expected);
}

TEST_F(TextureCodec, JpegDecodeCropAndReEncodeStayWithinTolerance) {
  Texture source(1, 1);
  ASSERT_TRUE(source.LoadImage(QuadrantJpeg()));
  ASSERT_EQ(source.Width(), 32);
  ASSERT_EQ(source.Height(), 32);
  // The file's top rows are the texture's high rows.
  EXPECT_TRUE(Near(source.GetPixel(8, 24), Red, 8));
  // The samples lie near the middle of their quadrants, away from the seams where JPEG smears
  // colours. Row 24 of the texture is row 31 - 24 = 7 of the file.
  EXPECT_TRUE(Near(source.GetPixel(24, 24), Green, 8));
  EXPECT_TRUE(Near(source.GetPixel(8, 8), Blue, 8));
  EXPECT_TRUE(Near(source.GetPixel(24, 8), White, 8));

  auto greenQuadrant = source.Crop(16, 16, 16, 16);
  ExpectFlat(*greenQuadrant, Green, 12, 2);

  Texture reloaded(1, 1);
  ASSERT_TRUE(reloaded.LoadImage(greenQuadrant->EncodeToJPG()));
  ASSERT_EQ(reloaded.Width(), 16);
  ASSERT_EQ(reloaded.Height(), 16);
  // The pixels have now been through lossy compression twice, hence a wider tolerance than the 12
  // used for the crop.
  ExpectFlat(reloaded, Green, 32, 2);
  EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(TextureCodec, JpegDropsAlphaAndKeepsColours) {
  Texture texture(16, 16);
  // Alpha is 0 throughout, yet the colours must survive and come back opaque, because JPEG has no
  // alpha channel. A flat picture has no seams, so the check below needs no margin.
  std::vector<Color32> pixels(256, Color32{200, 100, 50, 0});
  texture.SetPixels32(pixels);
  Texture reloaded(1, 1);
  ASSERT_TRUE(reloaded.LoadImage(texture.EncodeToJPG()));
  ExpectFlat(reloaded, {200, 100, 50, 255}, 8, 0);
}

TEST_F(TextureCodec, UndecodableInputAnswersFalseWarnsAndLeavesTheTexture) {
  const auto png = ImageFixtures::RgbaPng;
  const auto jpeg = QuadrantJpeg();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"png signature then garbage", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"png cut in half", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2)},
      {"png with a corrupted byte",
       [&] {
         auto b = png;
         // Flipping every bit changes the byte whatever its value was.
         b[40] ^= 0xFF;
         return b;
       }()},
      {"png header claiming a huge image", ImageFixtures::HugePngHeader},
      {"jpeg marker then garbage", {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34, 0x56}},
      {"jpeg cut inside its header", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's list lasts for the whole test, so it is emptied to let a case be held to
    // exactly one warning.
    warnings_.clear();
    Texture texture(2, 1);
    // An odd size and a marked pixel would reveal a decode that resized or overwrote the texture
    // before failing.
    texture.SetPixel(1, 0, Red);
    EXPECT_FALSE(texture.LoadImage(c.bytes));
    EXPECT_THAT(warnings_, ::testing::ElementsAre(::testing::StartsWith("Could not decode")));
    EXPECT_EQ(texture.Width(), 2);
    EXPECT_EQ(texture.Height(), 1);
    EXPECT_EQ(texture.GetPixel(1, 0), Red);
  }
}

TEST(TexturePixels, BlocksAndBoundsFollowTheLowerLeftOrigin) {
  Texture texture(3, 2);
  texture.SetPixel(0, 0, Red);
  texture.SetPixel(2, 1, Blue);
  EXPECT_EQ(texture.GetPixels32().front(), Red);
  EXPECT_EQ(texture.GetPixels32().back(), Blue);

  const std::vector<Color32> block{Green, White};
  // The arguments are x, y, width and height. A block one wide and two high takes its first colour
  // at the bottom, so green lands at (1, 0) and white at (1, 1).
  texture.SetPixels(1, 0, 1, 2, block);
  EXPECT_EQ(texture.GetPixel(1, 0), Green);
  EXPECT_EQ(texture.GetPixel(1, 1), White);
  // Read row by row from the bottom: (1, 0), the untouched (2, 0), then (1, 1) and (2, 1).
  EXPECT_EQ(texture.GetPixels(1, 0, 2, 2), (std::vector<Color32>{Green, {}, White, Blue}));

  EXPECT_THROW((void)texture.GetPixel(3, 0), Platform::ArgumentOutOfRangeException);
  EXPECT_THROW((void)texture.GetPixel(0, -1), Platform::ArgumentOutOfRangeException);
  // Columns 2 and 3 are asked for, but the last one is 2.
  EXPECT_THROW((void)texture.Crop(2, 0, 2, 1), Platform::ArgumentOutOfRangeException);
  // The rectangle fits, but it needs 4 colours and the block has 2, so this is a wrong argument
  // and not a range error.
  EXPECT_THROW(texture.SetPixels(0, 0, 2, 2, block), Platform::ArgumentException);
  EXPECT_THROW(texture.SetPixels32({Red}), Platform::ArgumentException);
  EXPECT_THROW(Texture(0, 5), Platform::ArgumentOutOfRangeException);
}

// Every change to the pixels or the size counts as a new version; reading does not.
TEST(TextureVersion, EveryChangeOfPixelsOrSizeCountsReadingDoesNot) {
  Texture texture(2, 2);
  auto version = texture.Version();
  // The steps run in this order on one texture. SetPixels32 passes 4 colours, which fits only
  // while the size is still 2 by 2, so it has to come before Scale.
  std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"SetPixel",
       [&] {
         texture.SetPixel(0, 0, {1, 2, 3, 4});
       }},
      {"SetPixels32", [&] { texture.SetPixels32(std::vector<Color32>(4)); }},
      {"SetPixels", [&] { texture.SetPixels(0, 0, 1, 1, std::vector<Color32>(1)); }},
      {"Scale", [&] { texture.Scale(4, 4); }},
      {"Reinitialize", [&] { texture.Reinitialize(2, 2); }},
      {"LoadImage", [&] { ASSERT_TRUE(texture.LoadImage(Texture(3, 3).EncodeToPNG())); }},
  };
  for (const auto& [name, step] : steps) {
    step();
    EXPECT_GT(texture.Version(), version) << name;
    // Moving the baseline on makes every step raise the version by itself, not just the first.
    version = texture.Version();
  }
  (void)texture.GetPixels32();
  (void)texture.EncodeToPNG();
  (void)texture.Crop(0, 0, 1, 1);
  // A refused load leaves the pixels alone, so it doesn't count as a change.
  EXPECT_FALSE(texture.LoadImage(std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(texture.Version(), version);
}

TEST(TextureScale, ModesResampleAsExpected) {
  // 4 by 4 of 2 by 2 blocks: red, green (bottom), blue, white (top).
  Texture blocks(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) blocks.SetPixel(x, y, y < 2 ? (x < 2 ? Red : Green) : (x < 2 ? Blue : White));
  }
  for (FilterMode mode : {FilterMode::Point, FilterMode::Bilinear, FilterMode::Trilinear}) {
    SCOPED_TRACE(Platform::ToString(mode));
    Texture same = blocks;
    // Scaling to the same size must not blur anything in any mode, but the mode passed in is still
    // remembered.
    same.Scale(4, 4, mode);
    EXPECT_EQ(same.GetPixels32(), blocks.GetPixels32());
    EXPECT_EQ(same.GetFilterMode(), mode);
  }

  Texture halved = blocks;
  halved.Scale(2, 2, FilterMode::Trilinear);
  // Each target pixel covers one block of a single colour, so averaging gives that colour exactly.
  EXPECT_EQ(halved.GetPixels32(), (std::vector<Color32>{Red, Green, Blue, White}));

  Texture grown(2, 2);
  grown.SetPixels32({Red, Green, Blue, White});
  grown.Scale(4, 4, FilterMode::Point);
  EXPECT_EQ(grown.GetPixels32(), blocks.GetPixels32());

  // A picture shrunk to one pixel by trilinear filtering is the average of all of it.
  Texture one = blocks;
  one.Scale(1, 1);
  // Each colour channel is 255 in two of the four blocks, so the average is 510 / 4 = 127.5. The
  // tolerance of 1 accepts rounding either way.
  EXPECT_TRUE(Near(one.GetPixel(0, 0), {128, 128, 128, 255}, 1));

  Texture photo(1024, 768);
  photo.Scale(512, 384);
  EXPECT_EQ(photo.Width(), 512);
  EXPECT_EQ(photo.Height(), 384);
}

TEST(SpriteCreate, CoversTheTextureWithACentredPivot) {
  auto texture = std::make_shared<Texture>(40, 30);
  auto sprite = Platform::Sprite::Create(texture);
  EXPECT_EQ(sprite->GetTexture(), texture);
  EXPECT_EQ(sprite->GetRect(), (Platform::Sprite::Rect{0, 0, 40, 30}));
  // The pivot is a fraction of the rectangle; in pixels the centre would be (20, 15).
  EXPECT_EQ(sprite->GetPivot(), (Platform::Sprite::Pivot{0.5f, 0.5f}));
  EXPECT_THROW(Platform::Sprite::Create(nullptr), Platform::ArgumentNullException);
  // Starting at x = 10, a width of 40 reaches 50, past the texture's 40.
  EXPECT_THROW(Platform::Sprite::Create(texture, {10, 0, 40, 30}), Platform::ArgumentOutOfRangeException);
}

/*
 * Converts between compressed PNG or JPEG bytes and rows of four-byte pixels, using libpng's
 * simplified API and libjpeg. Decoding reads the header first, checks the size against the
 * caller's limits, and only then allocates pixels and reads rows into them. Both formats store the
 * top row first, so every path flips the rows on the way in or out. The libjpeg work sits in two
 * inner functions that turn its fatal errors into a false result by a long jump; outer functions
 * own the C++ objects and turn that result into an empty optional or an exception.
 */
#include "Platform/Media/internal/ImageCodec.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

static_assert(sizeof(Platform::Color32) == 4, "Color32 must be four tightly packed bytes");

namespace Platform::internal {
namespace {

// Views the pixels as the interleaved bytes the libraries read and write. The size assertion above
// is what makes pixel i start at byte 4 * i.
std::uint8_t* Bytes(std::vector<Color32>& pixels) { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
const std::uint8_t* Bytes(const std::vector<Color32>& pixels) {
  return reinterpret_cast<const std::uint8_t*>(pixels.data());
}

bool WithinLimits(std::uint64_t width, std::uint64_t height, DecodeLimits limits, std::string& error) {
  if (width == 0 || height == 0) {
    error = "the image has no pixels";
    return false;
  }
  // Each side is checked before the product, so the multiplication only sees sides within
  // maxDimension. With limits of 16384 and 67108864, a 16384 by 4096 image just passes, while
  // 16384 by 16384 is refused on its pixel count although both sides fit.
  if (width > static_cast<std::uint64_t>(limits.maxDimension) ||
      height > static_cast<std::uint64_t>(limits.maxDimension) || width * height > limits.maxPixels) {
    error = Format("the image is too large ({0} by {1} pixels)", width, height);
    return false;
  }
  return true;
}

// --- JPEG: libjpeg reports fatal errors through error_exit, which must not return. ---

struct JpegError {
  // Must stay the first member: libjpeg only keeps a pointer to the manager, and the callbacks
  // cast that pointer back to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  std::vector<std::string>* warnings;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  // Returns control to the setjmp in the function that started the libjpeg call. The text was
  // formatted beforehand into the JpegError, which lives in that function's frame and so outlasts
  // the jump.
  std::longjmp(error->jump, 1);
}

void JpegEmitMessage(j_common_ptr info, int level) {
  // Level -1 is a warning about damaged data; higher levels are trace output.
  if (level != -1) return;
  auto* error = reinterpret_cast<JpegError*>(info->err);
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  // Keeps the first eight messages, so a badly damaged scan cannot grow the list without end. The
  // encoder passes no list, and its warnings are dropped.
  if (error->warnings != nullptr && error->warnings->size() < 8) error->warnings->emplace_back(text);
}

// Decodes into `out`, which lives in the caller's frame so that a long jump skips no destructor.
// Answers false with the decoder's message in `message`.
bool DecodeJpegInto(const std::uint8_t* data, std::size_t size, DecodeLimits limits, DecodedImage& out,
                    std::string& error, std::vector<std::string>& warnings) {
  jpeg_decompress_struct info;
  JpegError jpegError;
  info.err = jpeg_std_error(&jpegError.manager);
  jpegError.manager.error_exit = JpegErrorExit;
  jpegError.manager.emit_message = JpegEmitMessage;
  jpegError.message[0] = '\0';
  jpegError.warnings = &warnings;
  // The jump target has to be set before the first libjpeg call that can fail. setjmp answers 0 on
  // this first pass; a later fatal error comes back here with 1, and this branch releases the
  // decoder and passes on its message.
  if (setjmp(jpegError.jump) != 0) {
    jpeg_destroy_decompress(&info);
    error = jpegError.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!WithinLimits(info.image_width, info.image_height, limits, error)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Goes between reading the header, which picks a default output format, and starting
  // decompression, which fixes it. This libjpeg-turbo colour space gives four bytes per pixel with
  // opaque alpha, matching Color32.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  const auto width = static_cast<std::size_t>(info.output_width);
  const auto height = static_cast<std::size_t>(info.output_height);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  // Caught here because the decoder must be destroyed before leaving, and because callers expect a
  // message rather than an exception.
  try {
    out.pixels.resize(width * height);
  } catch (const std::bad_alloc&) {
    jpeg_destroy_decompress(&info);
    error = "not enough memory for the image";
    return false;
  }
  std::uint8_t* base = Bytes(out.pixels);
  // Each read advances output_scanline, which drives both the loop and the target row. For an
  // image 2 wide and 3 high, the rows land at byte offsets 16, 8 and 0.
  while (info.output_scanline < info.output_height) {
    // JPEG rows come top first; the texture keeps the bottom row first.
    JSAMPROW row = base + (height - 1 - info.output_scanline) * width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool EncodeJpegInto(int width, int height, const std::uint8_t* pixels, int quality, unsigned char** buffer,
                    unsigned long* size, std::string& error) {
  jpeg_compress_struct info;
  JpegError jpegError;
  info.err = jpeg_std_error(&jpegError.manager);
  jpegError.manager.error_exit = JpegErrorExit;
  jpegError.manager.emit_message = JpegEmitMessage;
  jpegError.message[0] = '\0';
  jpegError.warnings = nullptr;
  if (setjmp(jpegError.jump) != 0) {
    jpeg_destroy_compress(&info);
    error = jpegError.message;
    return false;
  }
  jpeg_create_compress(&info);
  // Starting from a null buffer and size 0, libjpeg allocates the output itself and grows it as
  // needed. The final pointer and length are stored when compression finishes.
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  // The defaults depend on the input colour space, so that is set first. They also reset the
  // quantisation tables, so the quality must follow; TRUE keeps the table values within the
  // baseline range.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  while (info.next_scanline < info.image_height) {
    // libjpeg takes non-const row pointers but only reads through them here. The first row written
    // is the last one stored.
    auto* row = const_cast<JSAMPROW>(pixels + (static_cast<std::size_t>(height) - 1 - info.next_scanline) * rowBytes);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> bytes) noexcept {
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The length test comes first, so memcmp does not read past a short input.
  return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes) noexcept {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> bytes, DecodeLimits limits, std::string& error) {
  png_image image;
  // libpng requires the structure to be zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header, so width and height are known before any pixels are allocated.
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  if (!WithinLimits(image.width, image.height, limits, error)) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Chosen between the begin and finish calls, this makes libpng convert palette, grey or 16-bit
  // images to 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  DecodedImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  try {
    out.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    error = "not enough memory for the image";
    return std::nullopt;
  }
  // A negative stride asks for the bottom row first.
  const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  // The buffer argument is the start of the memory even with a negative stride; libpng finds the
  // last row itself. No background colour is needed because alpha is kept.
  if (png_image_finish_read(&image, nullptr, Bytes(out.pixels), stride, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  png_image_free(&image);
  return out;
}

std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> bytes, DecodeLimits limits, std::string& error,
                                       std::vector<std::string>& warnings) {
  DecodedImage out;
  if (!DecodeJpegInto(bytes.data(), bytes.size(), limits, out, error, warnings)) return std::nullopt;
  return out;
}

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<Color32>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // For a width of 3 the stride is -12, so libpng begins with the last stored row, which is the
  // top of the picture.
  const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, Bytes(pixels), stride, nullptr) == 0) {
    throw InvalidOperationException(Format("PNG encoding failed: {0}", image.message));
  }
  std::vector<std::uint8_t> out(size);
  if (png_image_write_to_memory(&image, out.data(), &size, 0, Bytes(pixels), stride, nullptr) == 0) {
    throw InvalidOperationException(Format("PNG encoding failed: {0}", image.message));
  }
  // The second call sets size to the bytes it wrote, and the vector is cut to that length.
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::vector<Color32>& pixels, int quality) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::string error;
  // The error string and the result vector live in this frame rather than in EncodeJpegInto, so a
  // long jump there skips no destructor.
  const bool ok = EncodeJpegInto(width, height, Bytes(pixels), quality, &buffer, &size, error);
  std::vector<std::uint8_t> out;
  if (ok) out.assign(buffer, buffer + size);
  // The buffer comes from libjpeg's malloc, so it is released with free once its bytes are copied.
  std::free(buffer);
  if (!ok) throw InvalidOperationException(Format("JPEG encoding failed: {0}", error));
  return out;
}

}  // namespace Platform::internal

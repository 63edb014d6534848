/*
 * Converts between UTF-8 and UTF-16 and measures UTF-8 text in UTF-16 units. The functions that
 * read UTF-8 step through it with DecodeUtf8, which moves the position forward on each call, so
 * their loops end even on malformed bytes. Code points from 0x10000 up count as two units, others
 * as one.
 */
#include "Platform/Core/Utf16.h"

namespace Platform {

// The caller must ensure pos < s.size(); the first byte is read without a check.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : 0;
  if (extra == 0) {
    ++pos;
    return U'\uFFFD';
  }
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
  // continuation bytes.
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if (pos + k >= s.size() || (byte(pos + k) & 0xC0) != 0x80) {
      // Skips only the lead byte, so the byte that broke the sequence is decoded afresh on the
      // next call.
      ++pos;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (byte(pos + k) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum of 0x80.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return U'\uFFFD';
  }
  pos += extra + 1;
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t before = pos;
    // Malformed input decodes as U+FFFD over one byte; a real U+FFFD takes three.
    if (DecodeUtf8(s, pos) == U'\uFFFD' && pos - before == 1) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Utf16Length(std::string_view s) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < s.size();) units += DecodeUtf8(s, pos) >= 0x10000 ? 2 : 1;
  return units;
}

std::size_t Utf16IndexToByte(std::string_view s, std::size_t index) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t before = pos;
    std::size_t width = DecodeUtf8(s, pos) >= 0x10000 ? 2 : 1;
    // With index 1 inside a leading two-unit character, 0 + 2 > 1 returns that character's start.
    if (units + width > index) return before;
    units += width;
  }
  return s.size();
}

std::string Utf16Substring(std::string_view s, std::size_t start, std::size_t length) {
  std::size_t from = Utf16IndexToByte(s, start);
  if (length == std::string_view::npos) return std::string(s.substr(from));
  // The length counts from the adjusted start, and a pair cut by the end is left out whole.
  std::size_t to = from + Utf16IndexToByte(s.substr(from), length);
  return std::string(s.substr(from, to - from));
}

std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    char32_t cp = DecodeUtf8(s, pos);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string FromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = U'\uFFFD';  // a lone surrogate cannot be written as UTF-8
    }
    AppendUtf8(out, u);
  }
  return out;
}

}  // namespace Platform

// UTF-16 counting over UTF-8 text. Limits and positions that users see are counted in
// UTF-16 code units (a character outside the basic plane counts two), so every count in
// the app goes through these helpers. Malformed UTF-8 bytes count as one unit each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// Number of UTF-16 code units of the text.
[[nodiscard]] std::size_t Utf16Length(std::string_view utf8);

// Byte offset in the text at which UTF-16 unit `index` begins (size() when index >= length).
// An index that falls inside a surrogate pair is moved to the start of that character.
[[nodiscard]] std::size_t Utf16IndexToByte(std::string_view utf8, std::size_t index);

// The text from UTF-16 unit `start`, `length` units long (clamped to the text).
[[nodiscard]] std::string Utf16Substring(std::string_view utf8, std::size_t start,
                                         std::size_t length = std::string_view::npos);

[[nodiscard]] std::u16string ToUtf16(std::string_view utf8);
[[nodiscard]] std::string FromUtf16(std::u16string_view utf16);

// Whether the text is well-formed UTF-8: no stray or truncated bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
[[nodiscard]] bool IsValidUtf8(std::string_view utf8);

// Decodes one code point at `pos`, advancing it; malformed input yields U+FFFD and one byte.
char32_t DecodeUtf8(std::string_view utf8, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace Platform

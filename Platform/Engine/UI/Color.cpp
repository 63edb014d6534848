/*
 * Turns an HTML colour text into a Color: text without a leading # is looked up in a name table,
 * otherwise its digits are decoded into byte channels and scaled to 0 to 1. Both paths write the
 * output only after the whole text is accepted, so a failed parse leaves the caller's colour
 * alone.
 */
#include "Platform/Engine/UI/Color.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace Platform {

namespace {

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

constexpr Color FromBytes(int r, int g, int b, int a = 255) {
  return {static_cast<float>(r) / 255.F, static_cast<float>(g) / 255.F, static_cast<float>(b) / 255.F,
          static_cast<float>(a) / 255.F};
}

// The names an HTML colour text may use instead of digits.
constexpr std::array<std::pair<std::string_view, Color>, 22> kNames{{
    {"red", {1, 0, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"blue", {0, 0, 1, 1}},
    {"darkblue", FromBytes(0, 0, 160)},
    {"lightblue", FromBytes(173, 216, 230)},
    {"purple", FromBytes(128, 0, 128)},
    {"yellow", {1, 1, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"silver", FromBytes(192, 192, 192)},
    {"grey", FromBytes(128, 128, 128)},
    {"gray", FromBytes(128, 128, 128)},
    {"black", {0, 0, 0, 1}},
    {"orange", FromBytes(255, 165, 0)},
    {"brown", FromBytes(165, 42, 42)},
    {"maroon", FromBytes(128, 0, 0)},
    {"green", FromBytes(0, 128, 0)},
    {"olive", FromBytes(128, 128, 0)},
    {"navy", FromBytes(0, 0, 128)},
    {"teal", FromBytes(0, 128, 128)},
    {"aqua", {0, 1, 1, 1}},
}};

// lowerName must already be lower case, since only text is folded. Folding covers ASCII A to Z and
// does not depend on the locale.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerName) {
  if (text.size() != lowerName.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerName[i]) return false;
  }
  return true;
}

}  // namespace

bool Color::TryParseHtmlString(std::string_view text, Color& color) {
  if (text.empty()) return false;
  if (text.front() != '#') {
    for (const auto& [name, value] : kNames) {
      if (EqualsIgnoringCase(text, name)) {
        color = value;
        return true;
      }
    }
    return false;
  }
  const std::string_view digits = text.substr(1);
  std::array<int, 8> values{};
  // Checked before the loop, so no more than eight digits are ever written to values.
  if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return false;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto digit = HexDigit(digits[i]);
    if (!digit) return false;
    values[i] = *digit;
  }
  // Short forms repeat each digit ("#f80" is "#ff8800").
  const bool shortForm = digits.size() <= 4;
  const auto channel = [&](std::size_t index) {
    // A short digit d means dd, which is d * 16 + d = d * 17, so 8 gives 136 and f gives 255. The
    // long form joins two neighbouring digits: 3a gives 3 * 16 + 10 = 58.
    return shortForm ? values[index] * 17 : values[2 * index] * 16 + values[2 * index + 1];
  };
  const bool hasAlpha = digits.size() == 4 || digits.size() == 8;
  // channel(3) is read only when alpha digits were given; "#f80" becomes 255, 136, 0 with alpha
  // 255.
  color = FromBytes(channel(0), channel(1), channel(2), hasAlpha ? channel(3) : 255);
  return true;
}

}  // namespace Platform

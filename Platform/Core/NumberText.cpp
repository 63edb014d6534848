/*
 * Converts numbers with to_chars and from_chars, which ignore the locale, and builds the currency
 * form on fmt's two decimals. Parsing accepts a text only when the conversion succeeds and uses
 * every character.
 */
#include "Platform/Core/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

namespace Platform {

std::string ToInvariantString(std::int64_t value) {
  // The longest value, the minimum with its sign, takes 20 characters, so to_chars cannot run out
  // of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string ToInvariantString(std::uint64_t value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string ToInvariantString(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string ToCurrencyString(double value) {
  if (!std::isfinite(value)) return ToInvariantString(value);
  const double magnitude = std::fabs(value);
  // fmt rounds an exact half cent to even; the currency form rounds it away from zero. A half
  // cent is exact when the amount times 200 is an odd whole number without rounding (fma).
  double rounded = magnitude;
  // 0.125 gives exactly 25, an odd count of half cents, and becomes 26 / 200 = 0.13, where fmt
  // alone would print 0.12. 1.005 is stored slightly off the half, so fma leaves a remainder and
  // fmt rounds it.
  const double halves = std::round(magnitude * 200);
  if (halves < 9'007'199'254'740'992.0 && std::fma(magnitude, 200.0, -halves) == 0 && std::fmod(halves, 2) == 1)
    rounded = (halves + 1) / 200;
  const std::string digits = fmt::format("{:.2f}", rounded);
  const auto point = digits.find('.');
  std::string grouped;
  for (std::size_t i = 0; i < point; ++i) {
    // A comma goes in where a multiple of three digits remains: with 1234567, before indexes 1 and
    // 4.
    if (i > 0 && (point - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  grouped += digits.substr(point);
  // An amount that rounds to zero, such as -0.001, gets no parentheses.
  const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
  return negative ? "(\xC2\xA4" + grouped + ")" : "\xC2\xA4" + grouped;
}

std::optional<std::int64_t> TryParseInt64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // ec reports overflow or a missing number; ptr stops short on leftovers such as the "x" in
  // "12x".
  if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> TryParseDouble(std::string_view text) {
  if (text == "NaN") return std::nan("");
  if (text == "Infinity") return HUGE_VAL;
  if (text == "-Infinity") return -HUGE_VAL;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace Platform

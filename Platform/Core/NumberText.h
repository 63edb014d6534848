// Locale-independent number text: decimal digits, "-" for negatives, "." before a fraction,
// no grouping, whatever the global or C locale says. Doubles use the shortest text that
// reads back to the same value; non-finite values are "NaN", "Infinity" and "-Infinity".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

[[nodiscard]] std::string ToInvariantString(std::int64_t value);
[[nodiscard]] std::string ToInvariantString(std::uint64_t value);
[[nodiscard]] inline std::string ToInvariantString(int value) { return ToInvariantString(std::int64_t{value}); }
[[nodiscard]] inline std::string ToInvariantString(long long value) { return ToInvariantString(std::int64_t{value}); }
[[nodiscard]] std::string ToInvariantString(double value);
[[nodiscard]] inline std::string ToInvariantString(float value) { return ToInvariantString(static_cast<double>(value)); }

// The currency form ("C") of the fixed culture: the generic currency sign "¤" before the amount,
// two decimals (a half cent rounds away from zero), "," between thousands, and a negative amount
// in parentheses: 1234.5 "¤1,234.50", -3 "(¤3.00)"; non-finite values as ToInvariantString.
[[nodiscard]] std::string ToCurrencyString(double value);
[[nodiscard]] inline std::string ToCurrencyString(float value) { return ToCurrencyString(static_cast<double>(value)); }

// The whole text must be a number (surrounding spaces are not accepted).
[[nodiscard]] std::optional<std::int64_t> TryParseInt64(std::string_view text);
[[nodiscard]] std::optional<double> TryParseDouble(std::string_view text);

}  // namespace Platform

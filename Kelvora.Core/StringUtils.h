// StringUtils: text helpers used throughout the client and the app.
//
//   StringUtils::ToStringJoin(std::vector<std::int64_t>{1, 2, 3}, ",");   // "1,2,3"
//   StringUtils::ToStringJoin(names, ", ");      // absent values join as the empty text
//   StringUtils::Capitalize("word");              // "Word"
//
// Number texts never depend on the locale. Any thread.
#pragma once

#include <charconv>
#include <concepts>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::Utils {

class StringUtils final {
 public:
  StringUtils() = delete;

  // The text form of one value: texts as they are, numbers in invariant decimal, booleans as
  // True/False, named enumerations by name, objects by their ToString(); absent as "".
  template <typename T>
  [[nodiscard]] static std::string TextOf(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(value));
    } else if constexpr (std::same_as<T, bool>) {
      return value ? "True" : "False";
    } else if constexpr (std::is_arithmetic_v<T>) {
      char buffer[64];
      auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
      return std::string(buffer, result.ptr);
    } else if constexpr (Platform::NamedEnum<T>) {
      return Platform::ToString(value);
    } else if constexpr (requires {
                           value.has_value();
                           *value;
                         }) {
      return value.has_value() ? TextOf(*value) : std::string();
    } else if constexpr (requires {
                           value.get();
                           value->ToString();
                         }) {
      return value ? std::string(value->ToString()) : std::string();
    } else {
      return std::string(value.ToString());
    }
  }

  // The text forms of the values with `separator` between each two; empty for no values.
  template <std::ranges::input_range R>
  [[nodiscard]] static std::string ToStringJoin(const R& values, std::string_view separator) {
    std::string out;
    bool first = true;
    for (const auto& value : values) {
      if (!first) out.append(separator);
      first = false;
      out.append(TextOf(value));
    }
    return out;
  }

  // The text with its first character upper-cased when it is a lower-case (ASCII) letter.
  // An absent text throws ArgumentNullException naming "str".
  [[nodiscard]] static std::string Capitalize(const std::optional<std::string>& str);
};

}  // namespace Kelvora::Utils

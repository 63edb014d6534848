// PermissionsFlagsConverter: reads a PermissionsFlags value from either of its two wire forms.
//
//   PermissionsFlagsConverter::ReadJson(nlohmann::json::parse("[true,false,false,false,false,true]"));
//                                                     // EditPermissions | View (the service's form)
//   PermissionsFlagsConverter::ReadJson(nlohmann::json(12));   // Add | Edit (the client's own form)
//   PermissionsFlagsConverter::ReadJson(nlohmann::json());     // no value
//
// A JSON array of one to eight booleans is the bit string most significant bit first, so its
// last element is bit 0 (View); a number must lie in 0..255. Anything else (an empty or longer
// array, an object, a text, a number out of range) throws Platform::FormatException. The flags
// type names this converter through JsonValue<PermissionsFlags>, so every reading of flags (the
// elements of flags lists included) uses it. It only reads: the writer writes the number.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <type_traits>

#include "Kelvora.Client/PermissionsFlags.h"

namespace Kelvora::Client::JsonConverters {

class PermissionsFlagsConverter final {
 public:
  PermissionsFlagsConverter() = delete;

  // True only for PermissionsFlags itself (not its optional form).
  template <typename T>
  [[nodiscard]] static constexpr bool CanConvert() noexcept {
    return std::is_same_v<T, PermissionsFlags>;
  }
  [[nodiscard]] static constexpr bool CanWrite() noexcept { return false; }
  // Not supported: the writer writes flags as their number.
  [[noreturn]] static void WriteJson();

  template <typename J>
  requires nlohmann::detail::is_basic_json<J>::value [[nodiscard]] static std::optional<PermissionsFlags> ReadJson(
      const J& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_array()) {
      if (value.empty() || value.size() > 8) Fail(value.dump());
      std::uint8_t bits = 0;
      for (const auto& element : value) {
        if (!element.is_boolean()) Fail(value.dump());
        bits = static_cast<std::uint8_t>((bits << 1) | (element.template get<bool>() ? 1 : 0));
      }
      return static_cast<PermissionsFlags>(bits);
    }
    if (value.is_number_unsigned() || value.is_number_integer()) {
      const bool inRange = value.is_number_unsigned()
                               ? value.template get<std::uint64_t>() <= 255
                               : value.template get<std::int64_t>() >= 0 && value.template get<std::int64_t>() <= 255;
      if (inRange) return static_cast<PermissionsFlags>(value.template get<std::int64_t>());
    }
    Fail(value.dump());
  }

 private:
  [[noreturn]] static void Fail(std::string_view jsonText);
};

}  // namespace Kelvora::Client::JsonConverters

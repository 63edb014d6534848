// JsonValue<T>: how one column value (or one array element) is read from and written to JSON,
// and the member helpers with which a table class reads and writes its row object.
//
//   JsonConverters::ReadMember(object, "city", city);          // a missing member: unchanged
//   JsonConverters::ReadMember(object, "sphereList", sphereList);   // lists: RegistrableListConverter
//   JsonConverters::WriteMember(out, "city", city);            // out: nlohmann::ordered_json object
//   auto when = JsonConverters::JsonValue<Platform::DateTime>::Read(json["lastUpdated"]);
//
// Forms:
// - integers: JSON integers in the type's range; booleans: true/false;
// - floats: JSON numbers, and the texts "NaN", "Infinity", "-Infinity" (written so, too);
// - text: JSON strings; std::optional<T>: null is no value, anything else T's form;
// - date-times: ISO text; zone-less text is UTC, text with "Z" or an offset names its instant;
//   the value read is the local time of that instant (kind Local). Written as UTC with "Z";
// - durations: "[-][d.]hh:mm:ss[.fffffff]" and also hours of 24 or more ("36:00:00"); written in
//   the first form;
// - PermissionsFlags: through PermissionsFlagsConverter; written as the number.
// Any other type (a task's action item) uses the JSON library's own conversion: give it ADL
// from_json/to_json functions, or specialise JsonValue. A value of the wrong form, or JSON null
// for a type that cannot be missing, throws Platform::FormatException and leaves the target as
// it was.
//
// Stateless; any thread. Works with nlohmann::json and nlohmann::ordered_json alike.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Kelvora.Client/JsonConverters/PermissionsFlagsConverter.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::Client::JsonConverters {

template <typename J>
concept Json = nlohmann::detail::is_basic_json<J>::value;

namespace internal {
// Throws FormatException naming the (shortened) JSON text and the target type.
[[noreturn]] void ThrowConversion(std::string_view jsonText, std::string_view typeName);
template <Json J>
[[noreturn]] void ThrowConversion(const J& value, std::string_view typeName) {
  ThrowConversion(std::string_view(value.dump()), typeName);
}
// Reads "[-][d.]hh:mm:ss[.fffffff]", also with hours of 24 or more; nullopt otherwise.
std::optional<Platform::TimeSpan> ParseDuration(std::string_view text);
// Reads ISO date-time text as the local time of its instant (zone-less: UTC); nullopt otherwise.
std::optional<Platform::DateTime> ParseDateTime(std::string_view text);
std::string DateTimeText(Platform::DateTime value);
// A finite float as the double with the same shortest decimal text (1.1f is written 1.1).
double FloatAsDouble(float value);

template <typename T, Json J>
T ReadInteger(const J& value, std::string_view typeName) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto v = value.template get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(v);
    } else {
      const auto v = value.template get<std::int64_t>();
      if (v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max()) return static_cast<T>(v);
    }
  }
  ThrowConversion(value, typeName);
}
}  // namespace internal

// The primary template uses the JSON library's conversion (ADL from_json / to_json).
template <typename T>
struct JsonValue {
  template <Json J>
  static T Read(const J& value) {
    try {
      return value.template get<T>();
    } catch (const nlohmann::json::exception&) {
      internal::ThrowConversion(value, "value");
    }
  }
  template <Json J>
  static void Write(J& out, const T& value) {
    out = value;
  }
};

template <>
struct JsonValue<bool> {
  template <Json J>
  static bool Read(const J& value) {
    if (!value.is_boolean()) internal::ThrowConversion(value, "Boolean");
    return value.template get<bool>();
  }
  template <Json J>
  static void Write(J& out, bool value) {
    out = value;
  }
};

#define KELVORA_JSON_INTEGER(T, NAME)               \
  template <>                                       \
  struct JsonValue<T> {                             \
    template <Json J>                               \
    static T Read(const J& value) {                 \
      return internal::ReadInteger<T>(value, NAME); \
    }                                               \
    template <Json J>                               \
    static void Write(J& out, T value) {            \
      out = value;                                  \
    }                                               \
  };
KELVORA_JSON_INTEGER(std::int16_t, "Int16")
KELVORA_JSON_INTEGER(std::int32_t, "Int32")
KELVORA_JSON_INTEGER(std::int64_t, "Int64")
KELVORA_JSON_INTEGER(std::uint8_t, "Byte")
#undef KELVORA_JSON_INTEGER

template <>
struct JsonValue<float> {
  template <Json J>
  static float Read(const J& value) {
    if (value.is_number()) {
      const double v = value.template get<double>();
      if (std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())) {
        return static_cast<float>(v);
      }
    } else if (value.is_string()) {
      const auto& text = value.template get_ref<const typename J::string_t&>();
      if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
      if (text == "Infinity") return std::numeric_limits<float>::infinity();
      if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    internal::ThrowConversion(value, "Single");
  }
  template <Json J>
  static void Write(J& out, float value) {
    if (std::isnan(value)) {
      out = "NaN";
    } else if (std::isinf(value)) {
      out = value > 0 ? "Infinity" : "-Infinity";
    } else {
      out = internal::FloatAsDouble(value);
    }
  }
};

template <>
struct JsonValue<std::string> {
  template <Json J>
  static std::string Read(const J& value) {
    if (!value.is_string()) internal::ThrowConversion(value, "String");
    return value.template get<std::string>();
  }
  template <Json J>
  static void Write(J& out, const std::string& value) {
    out = value;
  }
};

template <>
struct JsonValue<Platform::DateTime> {
  template <Json J>
  static Platform::DateTime Read(const J& value) {
    if (value.is_string()) {
      if (auto parsed = internal::ParseDateTime(value.template get_ref<const typename J::string_t&>())) return *parsed;
    }
    internal::ThrowConversion(value, "DateTime");
  }
  template <Json J>
  static void Write(J& out, Platform::DateTime value) {
    out = internal::DateTimeText(value);
  }
};

template <>
struct JsonValue<Platform::TimeSpan> {
  template <Json J>
  static Platform::TimeSpan Read(const J& value) {
    if (value.is_string()) {
      if (auto parsed = internal::ParseDuration(value.template get_ref<const typename J::string_t&>())) return *parsed;
    }
    internal::ThrowConversion(value, "TimeSpan");
  }
  template <Json J>
  static void Write(J& out, Platform::TimeSpan value) {
    out = value.ToString();
  }
};

// Flags read through their converter; JSON null is no value, which only the optional form takes.
template <>
struct JsonValue<PermissionsFlags> {
  template <Json J>
  static PermissionsFlags Read(const J& value) {
    if (auto flags = PermissionsFlagsConverter::ReadJson(value)) return *flags;
    internal::ThrowConversion(value, "PermissionsFlags");
  }
  template <Json J>
  static void Write(J& out, PermissionsFlags value) {
    out = static_cast<std::uint8_t>(value);
  }
};

template <typename T>
struct JsonValue<std::optional<T>> {
  template <Json J>
  static std::optional<T> Read(const J& value) {
    if (value.is_null()) return std::nullopt;
    return JsonValue<T>::Read(value);
  }
  template <Json J>
  static void Write(J& out, const std::optional<T>& value) {
    if (value) {
      JsonValue<T>::Write(out, *value);
    } else {
      out = nullptr;
    }
  }
};

// Writes `value` in its JSON form.
template <Json J, typename T>
[[nodiscard]] J ToJson(const T& value) {
  J out;
  JsonValue<T>::Write(out, value);
  return out;
}

// A plain column of a row object: `field` takes the member `name` when present; a missing
// member leaves it unchanged (a new row keeps its zero, a refilled row its current value).
template <Json J, typename T>
void ReadMember(const J& object, std::string_view name, T& field) {
  auto it = object.find(name);
  if (it == object.end()) return;
  field = JsonValue<T>::Read(*it);
}

// Adds the member `name` with `value` in its JSON form.
template <Json J, typename T>
void WriteMember(J& object, std::string_view name, const T& value) {
  JsonValue<T>::Write(object[typename J::object_t::key_type(name)], value);
}

}  // namespace Kelvora::Client::JsonConverters

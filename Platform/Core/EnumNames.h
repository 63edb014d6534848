// Name tables for enumerations: ToString, parsing and fmt formatting by member name.
//
//   namespace Kelvora::Client {
//   enum class ListEventType { Add = 0, Insert = 1 };
//   PLATFORM_ENUM_NAMES(ListEventType, Add, Insert)
//   }
//   Platform::ToString(ListEventType::Insert);            // "Insert"
//   Platform::ParseEnum<ListEventType>("Add");            // ListEventType::Add
//   fmt::format("{}", ListEventType::Add);                 // "Add"
//
// For an enumeration nested in a class, write PLATFORM_NESTED_ENUM_NAMES inside the class.
// A flags enumeration (declared with PLATFORM_FLAGS_ENUM_NAMES) prints combinations as
// "Read, Write" and zero as the member whose value is 0.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "Platform/Core/Exceptions.h"

// --- internal: a FOR_EACH over up to 340 arguments ---
#define PLATFORM_INTERNAL_PARENS ()
#define PLATFORM_INTERNAL_EXPAND(...) PLATFORM_INTERNAL_EXPAND4(PLATFORM_INTERNAL_EXPAND4(PLATFORM_INTERNAL_EXPAND4(PLATFORM_INTERNAL_EXPAND4(__VA_ARGS__))))
#define PLATFORM_INTERNAL_EXPAND4(...) PLATFORM_INTERNAL_EXPAND3(PLATFORM_INTERNAL_EXPAND3(PLATFORM_INTERNAL_EXPAND3(PLATFORM_INTERNAL_EXPAND3(__VA_ARGS__))))
#define PLATFORM_INTERNAL_EXPAND3(...) PLATFORM_INTERNAL_EXPAND2(PLATFORM_INTERNAL_EXPAND2(PLATFORM_INTERNAL_EXPAND2(PLATFORM_INTERNAL_EXPAND2(__VA_ARGS__))))
#define PLATFORM_INTERNAL_EXPAND2(...) PLATFORM_INTERNAL_EXPAND1(PLATFORM_INTERNAL_EXPAND1(PLATFORM_INTERNAL_EXPAND1(PLATFORM_INTERNAL_EXPAND1(__VA_ARGS__))))
#define PLATFORM_INTERNAL_EXPAND1(...) __VA_ARGS__
#define PLATFORM_INTERNAL_FOR_EACH(macro, E, ...) \
  __VA_OPT__(PLATFORM_INTERNAL_EXPAND(PLATFORM_INTERNAL_FOR_EACH_HELPER(macro, E, __VA_ARGS__)))
#define PLATFORM_INTERNAL_FOR_EACH_HELPER(macro, E, a1, ...) \
  macro(E, a1) __VA_OPT__(PLATFORM_INTERNAL_FOR_EACH_AGAIN PLATFORM_INTERNAL_PARENS(macro, E, __VA_ARGS__))
#define PLATFORM_INTERNAL_FOR_EACH_AGAIN() PLATFORM_INTERNAL_FOR_EACH_HELPER
#define PLATFORM_INTERNAL_ENUM_ENTRY(E, name) ::Platform::EnumEntry<E>{E::name, #name},

#define PLATFORM_INTERNAL_ENUM_TABLE(E, ...) \
  std::to_array<::Platform::EnumEntry<E>>({PLATFORM_INTERNAL_FOR_EACH(PLATFORM_INTERNAL_ENUM_ENTRY, E, __VA_ARGS__)})

// Declares the name table of enumeration E (at namespace scope, beside E).
#define PLATFORM_ENUM_NAMES(E, ...)                                                                   \
  [[maybe_unused]] inline constexpr auto PlatformEnumNames(E) { return PLATFORM_INTERNAL_ENUM_TABLE(E, __VA_ARGS__); } \
  [[maybe_unused]] inline constexpr bool PlatformEnumIsFlags(E) { return false; }
// The same for a flags enumeration.
#define PLATFORM_FLAGS_ENUM_NAMES(E, ...)                                                             \
  [[maybe_unused]] inline constexpr auto PlatformEnumNames(E) { return PLATFORM_INTERNAL_ENUM_TABLE(E, __VA_ARGS__); } \
  [[maybe_unused]] inline constexpr bool PlatformEnumIsFlags(E) { return true; }
// Declares the name table of E inside the class that encloses E.
#define PLATFORM_NESTED_ENUM_NAMES(E, ...)                                                            \
  friend constexpr auto PlatformEnumNames(E) { return PLATFORM_INTERNAL_ENUM_TABLE(E, __VA_ARGS__); } \
  friend constexpr bool PlatformEnumIsFlags(E) { return false; }
#define PLATFORM_NESTED_FLAGS_ENUM_NAMES(E, ...)                                                      \
  friend constexpr auto PlatformEnumNames(E) { return PLATFORM_INTERNAL_ENUM_TABLE(E, __VA_ARGS__); } \
  friend constexpr bool PlatformEnumIsFlags(E) { return true; }

namespace Platform {

template <typename E>
struct EnumEntry {
  E value;
  std::string_view name;
};

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { PlatformEnumNames(e); };

// All members of E in declaration order.
template <NamedEnum E>
constexpr auto EnumValues() {
  constexpr auto table = PlatformEnumNames(E{});
  std::array<E, table.size()> values{};
  for (std::size_t i = 0; i < table.size(); ++i) values[i] = table[i].value;
  return values;
}

template <NamedEnum E>
std::string ToString(E value) {
  constexpr auto table = PlatformEnumNames(E{});
  using U = std::underlying_type_t<E>;
  for (const auto& entry : table)
    if (entry.value == value) return std::string(entry.name);
  if constexpr (PlatformEnumIsFlags(E{})) {
    auto bits = static_cast<std::make_unsigned_t<U>>(value);
    std::string out;
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
      auto v = static_cast<std::make_unsigned_t<U>>(it->value);
      if (v != 0 && (bits & v) == v) {
        bits &= ~v;
        out = out.empty() ? std::string(it->name) : std::string(it->name) + ", " + out;
      }
    }
    if (bits == 0 && !out.empty()) return out;
  }
  return std::to_string(static_cast<U>(value));  // an unnamed value prints as its number
}

// Parses a member name (exact case) or a decimal number; nullopt when neither.
template <NamedEnum E>
std::optional<E> TryParseEnum(std::string_view text) {
  for (const auto& entry : PlatformEnumNames(E{}))
    if (entry.name == text) return entry.value;
  using U = std::underlying_type_t<E>;
  if (text.empty()) return std::nullopt;
  U number{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec == std::errc{} && ptr == text.data() + text.size()) return static_cast<E>(number);
  return std::nullopt;
}

template <NamedEnum E>
E ParseEnum(std::string_view text) {
  if (auto value = TryParseEnum<E>(text)) return *value;
  throw ArgumentException("Requested value '" + std::string(text) + "' was not found.", "value");
}

}  // namespace Platform

template <Platform::NamedEnum E>
struct fmt::formatter<E> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(E value, FormatContext& ctx) const {
    return fmt::formatter<std::string_view>::format(Platform::ToString(value), ctx);
  }
};

// Utilities: the encoders through which every value enters SQL text sent to the service.
//
//   Utilities::ToSafeSqlString("O'Brien");          // "$o0004711$O'Brien$o0004711$" (random tag)
//   Utilities::ToSafeSqlStringOrNull("");            // "NULL"
//   Utilities::ToSqlString(std::int64_t{-12});       // "-12"
//   Utilities::ToSqlString(PermissionsFlags::All);   // "B'111111'"
//   Utilities::ToSqlStringOrNull(std::vector<std::int64_t>{1, 2, 3});   // "ARRAY[1,2,3]"
//   Utilities::CreateSqlString(value, column.Type(), false);           // by the column's kind
//   Utilities::ToSqlString("%" + Utilities::EscapeLikePattern(userText) + "%");   // a LIKE pattern
//
// Text is dollar-quoted with a random tag that the text does not contain, so no text can end
// its literal early; numbers are invariant decimal whatever the locale (non-finite floats are
// the quoted 'NaN', 'Infinity', '-Infinity'); booleans True/False; missing values NULL.
// PostgreSQL types ARRAY[...] from its elements: quoted non-finite floats alone would make it
// text[], beside integral values bigint[] (refused), so a float array without an element that
// has a fraction types them ('NaN'::real); every other literal stays as it always was.
// PostgreSQL cannot store U+0000 in text: such a text is refused with ArgumentException.
// Thread rule: any thread; tag draws are serialised under one lock.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Kelvora.Client/ChangedEventType.h"
#include "Kelvora.Client/ColumnValue.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::Client::Utilities {

// --- value kinds the encoders accept ---

// Numbers and booleans: written as their element text.
template <typename T>
concept SqlNumber = std::same_as<T, bool> || std::same_as<T, std::int16_t> || std::same_as<T, std::int32_t> ||
    std::same_as<T, std::int64_t> || std::same_as<T, float>;
// A value type that writes its own literal through the encoders (a task's action item).
template <typename T>
concept SqlSelfEncoded = requires(const T& v) {
  { v.ToSqlElementText() } -> std::convertible_to<std::string>;
};
template <typename T>
concept SqlElement = SqlNumber<T> || SqlSelfEncoded<T>;
template <typename T>
concept SqlTextElement = std::convertible_to<const T&, std::string_view> || std::same_as<T, std::optional<std::string>>;

template <typename R>
concept RangeOf16To64 = std::ranges::input_range<R> &&(std::same_as<std::ranges::range_value_t<R>, std::int16_t> ||
                                                       std::same_as<std::ranges::range_value_t<R>, std::int32_t> ||
                                                       std::same_as<std::ranges::range_value_t<R>, std::int64_t>);
template <typename R>
concept ElementRange = std::ranges::input_range<R> && SqlElement<std::ranges::range_value_t<R>>;
template <typename R>
concept TextRange = std::ranges::input_range<R> && !std::convertible_to<const R&, std::string_view> &&
                    SqlTextElement<std::ranges::range_value_t<R>>;
template <typename R>
concept DateTimeRange = std::ranges::input_range<R> && std::same_as<std::ranges::range_value_t<R>, Platform::DateTime>;
template <typename R>
concept FlagsRange = std::ranges::input_range<R> && std::same_as<std::ranges::range_value_t<R>, PermissionsFlags>;

// --- the tag random source ---

// Returns a tag number; the encoder uses it modulo 10,000,000. Called under the encoder's lock.
using TagSource = std::function<std::int32_t()>;
// Replaces the source (null restores the default, which draws every value 0..9,999,999 with
// equal chances from a generator seeded at start) and returns the previous one. For tests.
TagSource SetTagSource(TagSource source);

// --- texts ---

// The dollar-quoted literal of `str`; an absent text gives the empty literal (the tag twice).
[[nodiscard]] std::string ToSafeSqlString(std::string_view str);
[[nodiscard]] inline std::string ToSafeSqlString(const std::string& str) {
  return ToSafeSqlString(std::string_view(str));
}
[[nodiscard]] inline std::string ToSafeSqlString(const char* str) { return ToSafeSqlString(std::string_view(str)); }
[[nodiscard]] inline std::string ToSafeSqlString(const std::optional<std::string>& str) {
  return ToSafeSqlString(str ? std::string_view(*str) : std::string_view());
}
// "NULL" for an absent or empty text, else ToSafeSqlString.
[[nodiscard]] std::string ToSafeSqlStringOrNull(std::string_view str);
[[nodiscard]] inline std::string ToSafeSqlStringOrNull(const std::string& str) {
  return ToSafeSqlStringOrNull(std::string_view(str));
}
[[nodiscard]] inline std::string ToSafeSqlStringOrNull(const char* str) {
  return ToSafeSqlStringOrNull(std::string_view(str));
}
[[nodiscard]] inline std::string ToSafeSqlStringOrNull(const std::optional<std::string>& str) {
  return str ? ToSafeSqlStringOrNull(std::string_view(*str)) : std::string("NULL");
}
// The same literal as ToSafeSqlString (postal codes, e-mail addresses, search patterns...).
[[nodiscard]] inline std::string ToSqlString(std::string_view str) { return ToSafeSqlString(str); }
[[nodiscard]] inline std::string ToSqlString(const std::string& str) { return ToSafeSqlString(str); }
[[nodiscard]] inline std::string ToSqlString(const char* str) { return ToSafeSqlString(str); }
[[nodiscard]] inline std::string ToSqlString(const std::optional<std::string>& str) { return ToSafeSqlString(str); }

// `text` with a backslash before every backslash, "%" and "_": the user-typed part of a LIKE
// or ILIKE pattern then matches itself only. The pattern still goes through ToSqlString.
[[nodiscard]] std::string EscapeLikePattern(std::string_view text);

// `str` with every tag the text encoder can draw ("$o" seven digits "$") replaced by one
// single quote, so that literals with different tags compare equal. One linear scan.
[[nodiscard]] std::string RemoveSafeStringGuard(std::string_view str);

// --- single values ---

// Element text: decimal digits, "-" for negatives, "." before a fraction, no grouping;
// True/False; non-finite floats 'NaN', 'Infinity', '-Infinity'.
[[nodiscard]] std::string ToSqlString(bool value);
[[nodiscard]] std::string ToSqlString(std::int16_t value);
[[nodiscard]] std::string ToSqlString(std::int32_t value);
[[nodiscard]] std::string ToSqlString(std::int64_t value);
[[nodiscard]] std::string ToSqlString(float value);
// "'yyyy-MM-ddTHH:mm:ss'" of the UTC time (unspecified counts as local); the fraction is dropped.
[[nodiscard]] std::string ToSqlString(Platform::DateTime date);
[[nodiscard]] std::string ToSqlStringOrNull(const std::optional<Platform::DateTime>& date);
// "'PT{0}M'" with the total minutes (up to 15 significant digits, never in exponent form).
[[nodiscard]] std::string ToSqlString(Platform::TimeSpan time);
// "B'{0}'": the lowest six bits, EditPermissions first and View last.
[[nodiscard]] std::string ToSqlString(PermissionsFlags flags);
[[nodiscard]] std::string ToSqlStringOrNull(const std::optional<PermissionsFlags>& flags);
// The status number in decimal ("-60" for Canceled).
[[nodiscard]] std::string ToSqlString(DbStatusMasterKeys key);
// Any other enumeration held as a number (feature categories...): its number in decimal.
template <typename E>
requires(std::is_enum_v<E> && !std::same_as<E, PermissionsFlags> && !std::same_as<E, DbStatusMasterKeys>)
    [[nodiscard]] std::string ToSqlString(E key) {
  return ToSqlString(static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(key)));
}
// "NULL" when absent, else the element text.
template <SqlNumber T>
[[nodiscard]] std::string ToStringOrNull(const std::optional<T>& value) {
  return value ? ToSqlString(*value) : std::string("NULL");
}

// The element text of a number, a boolean or a self-encoding value.
template <SqlElement T>
[[nodiscard]] std::string ElementText(const T& value) {
  if constexpr (SqlSelfEncoded<T>) {
    return std::string(value.ToSqlElementText());
  } else {
    return ToSqlString(value);
  }
}

// --- collections (in the collection's order) ---

namespace internal {
// "ARRAY[{0}]" with the element literals joined by ",", or `nullOrEmpty` for no element.
template <std::ranges::input_range R, typename F>
std::string ArrayToSqlString(const R& array, std::string_view nullOrEmpty, F valueFunc) {
  std::string out = "ARRAY[";
  bool any = false;
  for (const auto& item : array) {
    if (any) out.push_back(',');
    any = true;
    out.append(valueFunc(item));
  }
  if (!any) return std::string(nullOrEmpty);
  out.push_back(']');
  return out;
}
// The element texts of a float array, non-finite ones typed ::real where the array would
// otherwise not be typed as numbers (no element with a fraction).
void TypeNonFiniteFloats(std::vector<std::string>& texts);
// "ARRAY[...]" of float element texts, typed as above; `nullOrEmpty` for no element.
std::string FloatArrayToSqlString(std::vector<std::string> texts, std::string_view nullOrEmpty);
template <SqlTextElement T>
std::string_view TextOf(const T& s) {
  if constexpr (std::same_as<T, std::optional<std::string>>) {
    return s ? std::string_view(*s) : std::string_view();
  } else {
    return std::string_view(s);
  }
}
}  // namespace internal

// 16-, 32- or 64-bit numbers; "'{}'" for no element.
template <RangeOf16To64 R>
[[nodiscard]] std::string ToSqlString(const R& collection) {
  return internal::ArrayToSqlString(collection, "'{}'", [](const auto& v) { return ElementText(v); });
}
// Numbers or self-encoding values; "NULL" for no element.
template <ElementRange R>
requires(!std::same_as<std::ranges::range_value_t<R>, float>) [[nodiscard]] std::string
    ToSqlStringOrNull(const R& collection) {
  return internal::ArrayToSqlString(collection, "NULL", [](const auto& v) { return ElementText(v); });
}
// Floats, non-finite ones typed where needed (see above); "NULL" for no element.
template <ElementRange R>
requires std::same_as < std::ranges::range_value_t<R>,
float > [[nodiscard]] std::string ToSqlStringOrNull(const R& collection) {
  std::vector<std::string> texts;
  for (float v : collection) texts.push_back(ToSqlString(v));
  return internal::FloatArrayToSqlString(std::move(texts), "NULL");
}
template <DateTimeRange R>
[[nodiscard]] std::string ToSqlStringOrNull(const R& collection) {
  return internal::ArrayToSqlString(collection, "NULL", [](Platform::DateTime v) { return ToSqlString(v); });
}
template <FlagsRange R>
[[nodiscard]] std::string ToSqlStringOrNull(const R& collection) {
  return internal::ArrayToSqlString(collection, "NULL", [](PermissionsFlags v) { return ToSqlString(v); });
}
// Texts, each ToSafeSqlStringOrNull (absent or empty: NULL); "'{}'" for no element.
template <TextRange R>
[[nodiscard]] std::string ToSafeSqlString(const R& collection) {
  return internal::ArrayToSqlString(collection, "'{}'",
                                    [](const auto& v) { return ToSafeSqlStringOrNull(internal::TextOf(v)); });
}
// The same, "NULL" for no element.
template <TextRange R>
[[nodiscard]] std::string ToSafeSqlStringOrNull(const R& collection) {
  return internal::ArrayToSqlString(collection, "NULL",
                                    [](const auto& v) { return ToSafeSqlStringOrNull(internal::TextOf(v)); });
}

// --- by column kind ---

// The literal of a changed column (`arrayItem` false: `obj` is the new value) or of one
// changed array element (`arrayItem` true). A kind outside the tables throws
// ArgumentOutOfRangeException for "type" with "Unknown item type." or "Unknown array type.";
// a value of another type than the kind expects throws ArgumentException for "obj".
[[nodiscard]] std::string CreateSqlString(const ColumnValue& obj, ChangedEventType type, bool arrayItem);

}  // namespace Kelvora::Client::Utilities

// ColumnSupport: what the generated table classes share: the setter's equality rule, the items
// of an array column for the VALUES tuple, and the check that a row's JSON is an object. For
// generated .cpp files only (it includes the whole JSON library).
//
//   if (ColumnSupport::SameValue(city, value)) return;        // the setter rule
//   Utilities::ToSqlStringOrNull(ColumnSupport::Items(sphereList));
//   ColumnSupport::RequireObject(json);                        // FormatException otherwise
//   ColumnSupport::ReadTree(json, "DbMemberEmails", *this);    // a tree through the wire reader
//   ColumnSupport::CopyColumn(city, from.city);                // a refill of a live row's column
//
// Any thread; no state.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.Client/JsonConverters/ActionItemConverter.h"
#include "Kelvora.Client/JsonConverters/JsonValue.h"
#include "Kelvora.Client/JsonConverters/WireJson.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Utf16.h"

namespace Kelvora::Client::Tables::ColumnSupport {

// Numbers, booleans and flags by value; text by ordinal equality (absent differs from empty);
// optional values are equal when both are absent or both hold equal values.
template <typename T>
[[nodiscard]] bool SameValue(const T& stored, const T& value) {
  return stored == value;
}
// Date-times by their instant, whatever their kinds.
[[nodiscard]] inline bool SameValue(const Platform::DateTime& stored, const Platform::DateTime& value) {
  return stored.ToUniversalTime().Ticks() == value.ToUniversalTime().Ticks();
}
[[nodiscard]] inline bool SameValue(const std::optional<Platform::DateTime>& stored,
                                    const std::optional<Platform::DateTime>& value) {
  if (!stored || !value) return stored.has_value() == value.has_value();
  return SameValue(*stored, *value);
}

// A text column's new value must be valid UTF-8 (it travels as JSON text): ArgumentException
// "The text is not valid UTF-8." for "value" otherwise, before the setter changes anything.
inline void RequireUtf8(std::string_view value) {
  if (!Platform::IsValidUtf8(value)) throw Platform::ArgumentException("The text is not valid UTF-8.", "value");
}
inline void RequireUtf8(const std::optional<std::string>& value) {
  if (value) RequireUtf8(std::string_view(*value));
}

// The elements of an array column; none when the row holds no list yet.
template <typename T>
[[nodiscard]] std::vector<T> Items(const std::shared_ptr<RegistrableList<T>>& list) {
  return list ? list->Snapshot() : std::vector<T>();
}

// For a table's copy operations: a new list with the items of `list`, filled without events;
// none stays none (Initialize then makes an empty one).
template <typename T>
[[nodiscard]] std::shared_ptr<RegistrableList<T>> CopyList(const std::shared_ptr<RegistrableList<T>>& list) {
  return list ? std::make_shared<RegistrableList<T>>(list->Snapshot()) : nullptr;
}

// A row's JSON must be an object; anything else throws FormatException "A row must be a JSON object.".
inline void RequireObject(const nlohmann::json& json) {
  if (!json.is_object()) throw Platform::FormatException("A row must be a JSON object.");
}

// Fills the columns present in a JSON tree through the row's wire reader, so a tree and the
// text of an answer are read by the same rules.
template <typename T>
void ReadTree(const nlohmann::json& json, std::string_view table, T& row) {
  RequireObject(json);
  const std::string text = json.dump();
  JsonConverters::ReadRowText(text, table, [&](JsonConverters::WireValue& object) {
    (void)JsonConverters::ReadRowObject(object, T::WireColumns(), &JsonConverters::ReadColumnOf<T>, &row);
  });
}

// A column of a fresh row copied into the same column of a live one, without events.
template <typename T>
void CopyColumn(T& to, const T& from) {
  to = from;
}
// A list column: the live row's list refilled in place (its wiring stays), or a copy of the list.
template <typename T>
void CopyColumn(std::shared_ptr<RegistrableList<T>>& to, const std::shared_ptr<RegistrableList<T>>& from) {
  if (to) {
    to->Populate(from ? from->Snapshot() : std::vector<T>());
  } else {
    to = CopyList(from);
  }
}

}  // namespace Kelvora::Client::Tables::ColumnSupport

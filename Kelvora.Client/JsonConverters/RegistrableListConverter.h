// RegistrableListConverter: reads an array column into a RegistrableList<T> without raising any
// change record, refilling the row's existing list in place.
//
//   std::shared_ptr<RegistrableList<std::int64_t>> tags;     // a new row: no list yet
//   tags = RegistrableListConverter::ReadJson(json::parse("[1,2,3]"), tags);   // a new list 1, 2, 3
//   tags = RegistrableListConverter::ReadJson(json::parse("[4]"), tags);       // same object, now 4
//   tags = RegistrableListConverter::ReadJson(json(), tags);                   // same object, emptied
//   JsonConverters::ReadMember(object, "tagsList", tags);    // the same, for a row object's member
//
// JSON null gives no list when the row has none (its Initialize then makes an empty one). The
// elements follow JsonValue<T> (flags through PermissionsFlagsConverter, texts as strings or
// null in std::optional<std::string> lists). A value that is neither null nor an array, or an
// element of the wrong form, throws Platform::FormatException and leaves the list as it was.
// It only reads: lists are written as the JSON array of their elements (WriteMember).
// Stateless; any thread (the list's own lock guards the refill).
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Kelvora.Client/JsonConverters/JsonValue.h"
#include "Kelvora.Client/RegistrableList.h"

namespace Kelvora::Client::JsonConverters {

template <typename T>
struct IsRegistrableList : std::false_type {};
template <typename T>
struct IsRegistrableList<RegistrableList<T>> : std::true_type {};

class RegistrableListConverter final {
 public:
  RegistrableListConverter() = delete;

  // True for RegistrableList<T> of any element type.
  template <typename L>
  [[nodiscard]] static constexpr bool CanConvert() noexcept {
    return IsRegistrableList<std::remove_cv_t<L>>::value;
  }
  [[nodiscard]] static constexpr bool CanWrite() noexcept { return false; }
  // Not supported: the writer writes a list as the array of its elements.
  [[noreturn]] static void WriteJson();

  // The list for a column whose JSON value is `value`: the existing list refilled through
  // Populate (null empties it), or without one a new list (null: no list).
  template <typename T, Json J>
  [[nodiscard]] static std::shared_ptr<RegistrableList<T>> ReadJson(const J& value,
                                                                    std::shared_ptr<RegistrableList<T>> existing) {
    if (existing) {
      existing->Populate(value.is_null() ? std::vector<T>() : TokenToArray<T>(value));
      return existing;
    }
    if (value.is_null()) return nullptr;
    return std::make_shared<RegistrableList<T>>(TokenToArray<T>(value));
  }

  // The JSON array as elements of T, each by JsonValue<T>.
  template <typename T, Json J>
  [[nodiscard]] static std::vector<T> TokenToArray(const J& value) {
    if (!value.is_array()) internal::ThrowConversion(value, "an array");
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& element : value) out.push_back(JsonValue<T>::Read(element));
    return out;
  }
};

// An array column of a row object: a missing member leaves the list (or its absence) as it is.
template <Json J, typename T>
void ReadMember(const J& object, std::string_view name, std::shared_ptr<RegistrableList<T>>& list) {
  auto it = object.find(name);
  if (it == object.end()) return;
  list = RegistrableListConverter::ReadJson<T>(*it, list);
}

// Adds the member `name`: the array of the list's elements, or null when there is no list.
template <Json J, typename T>
void WriteMember(J& object, std::string_view name, const std::shared_ptr<RegistrableList<T>>& list) {
  J& out = object[typename J::object_t::key_type(name)];
  if (!list) {
    out = nullptr;
    return;
  }
  out = J::array();
  for (const T& item : list->Snapshot()) out.push_back(ToJson<J>(item));
}

}  // namespace Kelvora::Client::JsonConverters

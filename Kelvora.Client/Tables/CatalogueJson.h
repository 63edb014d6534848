// CatalogueJson: reads the JSON values that catalogue rows carry (a field's `jsonValue`) into the
// app's records, maps, lists and enumerations, the way the catalogue's writers expect: member
// names are matched without regard to case (an exact match first), members the record does not
// list are skipped, enumerations are read by name (any case) or number, and JSON null leaves an
// optional empty and a text, list, map or record empty.
//
//   struct ProjectDefaults {
//     std::int64_t ownerRoleID = 0;
//     std::optional<std::int64_t> taskPermissionsID;
//     template <typename Members>
//     void JsonMembers(Members& m) { m("ownerRoleID", ownerRoleID); m("taskPermissionsID", taskPermissionsID); }
//   };
//   auto defaults = CatalogueJson::Parse<ProjectDefaults>(R"({"OwnerRoleID": 4, "taskPermissionsId": null})");
//   auto texts = CatalogueJson::Parse<std::map<SomeEnum, std::string>>(R"({"Template": "...", "3": "..."})");
//
// A value that does not fit the requested shape (a text for a number, an unknown enumeration
// name, null for a number) and text that is not JSON throw FormatException. Any thread; no state.
#pragma once

#include <charconv>
#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvora.Client/JsonConverters/JsonValue.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/TypeName.h"

namespace Kelvora::Client::Tables::CatalogueJson {

class MemberReader;

// A record lists its members through JsonMembers (see above).
template <typename T>
concept Record = std::is_class_v<T> && requires(T& record, MemberReader& members) {
  record.JsonMembers(members);
};

template <typename T>
void Read(const nlohmann::json& value, T& out);

namespace internal {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <typename K, typename V, typename H, typename E, typename A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

// ASCII letters compared without regard to case.
[[nodiscard]] bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;
// The member `name` of an object: the exact name, else the first member equal to it ignoring case.
[[nodiscard]] const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name);
[[noreturn]] void ThrowShape(const nlohmann::json& value, std::string_view typeName);
[[noreturn]] void ThrowText(std::string_view text, std::string_view typeName);

template <typename T>
std::string_view ShownName() {
  static const std::string name = Platform::TypeName<T>();
  return name;
}

template <typename I>
[[nodiscard]] bool ParseInteger(std::string_view text, I& out) {
  if (text.empty()) return false;
  if (text.front() == '+') text.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && ptr == text.data() + text.size();
}

// An enumeration from a member name (any case) or a decimal number.
template <typename E>
[[nodiscard]] E EnumFromText(std::string_view text) {
  if constexpr (Platform::NamedEnum<E>) {
    for (const auto& entry : PlatformEnumNames(E{}))
      if (EqualsIgnoreCase(entry.name, text)) return entry.value;
  }
  std::underlying_type_t<E> number{};
  if (ParseInteger(text, number)) return static_cast<E>(number);
  ThrowText(text, ShownName<E>());
}

// A map key from its JSON member name.
template <typename K>
[[nodiscard]] K KeyFromText(const std::string& text) {
  if constexpr (std::is_same_v<K, std::string>) {
    return text;
  } else if constexpr (std::is_enum_v<K>) {
    return EnumFromText<K>(text);
  } else {
    static_assert(std::is_integral_v<K> && !std::is_same_v<K, bool>, "map keys are texts, enumerations or integers");
    K key{};
    if (!ParseInteger(text, key)) ThrowText(text, ShownName<K>());
    return key;
  }
}
}  // namespace internal

// Reads the members a record lists from one JSON object.
class MemberReader final {
 public:
  explicit MemberReader(const nlohmann::json& object) : object_(object) {}
  template <typename F>
  void operator()(std::string_view name, F& field) {
    if (const nlohmann::json* member = internal::FindMember(object_, name)) Read(*member, field);
  }

 private:
  const nlohmann::json& object_;
};

// `value` read into `out` (see the banner for the rules).
template <typename T>
void Read(const nlohmann::json& value, T& out) {
  if constexpr (internal::IsOptional<T>::value) {
    if (value.is_null()) {
      out.reset();
    } else {
      typename T::value_type item{};
      Read(value, item);
      out = std::move(item);
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (value.is_null()) {
      out.clear();
    } else {
      out = JsonConverters::JsonValue<std::string>::Read(value);
    }
  } else if constexpr (Record<T>) {
    out = T{};
    if (value.is_null()) return;
    if (!value.is_object()) internal::ThrowShape(value, internal::ShownName<T>());
    MemberReader members(value);
    out.JsonMembers(members);
  } else if constexpr (internal::IsVector<T>::value) {
    out.clear();
    if (value.is_null()) return;
    if (!value.is_array()) internal::ThrowShape(value, internal::ShownName<T>());
    for (const auto& element : value) {
      typename T::value_type item{};
      Read(element, item);
      out.push_back(std::move(item));
    }
  } else if constexpr (internal::IsMap<T>::value) {
    out.clear();
    if (value.is_null()) return;
    if (!value.is_object()) internal::ThrowShape(value, internal::ShownName<T>());
    for (const auto& [name, element] : value.items()) {
      typename T::mapped_type item{};
      Read(element, item);
      out.insert_or_assign(internal::KeyFromText<typename T::key_type>(name), std::move(item));
    }
  } else if constexpr (std::is_enum_v<T>) {
    if (value.is_number_integer()) {
      out = static_cast<T>(JsonConverters::JsonValue<std::int64_t>::Read(value));
      if (static_cast<std::int64_t>(out) != value.get<std::int64_t>())
        internal::ThrowShape(value, internal::ShownName<T>());
    } else if (value.is_string()) {
      out = internal::EnumFromText<T>(value.get_ref<const std::string&>());
    } else {
      internal::ThrowShape(value, internal::ShownName<T>());
    }
  } else if constexpr (std::is_same_v<T, double>) {
    if (!value.is_number()) internal::ThrowShape(value, "Double");
    out = value.get<double>();
  } else {
    out = JsonConverters::JsonValue<T>::Read(value);  // booleans, integers, floats, dates, durations
  }
}

template <typename T>
[[nodiscard]] T Read(const nlohmann::json& value) {
  T out{};
  Read(value, out);
  return out;
}

// JSON text read as T; empty or blank text gives T's empty value.
template <typename T>
[[nodiscard]] T Parse(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return T{};
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) internal::ThrowText(text, "JSON");
  return Read<T>(value);
}

}  // namespace Kelvora::Client::Tables::CatalogueJson

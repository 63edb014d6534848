// Utils: small operations on texts, lists and maps shared by the whole app.
//
//   Utils::ToStringSpaced(Keys::InProgress);            // "In Progress"
//   Utils::CamelSpace("IDCard");                         // "ID Card"
//   Utils::LastItem(std::vector<int>{1, 2, 3});          // 3
//   Utils::RemoveAll(map, [](const auto& entry) { return entry.second < 0; });
//
// CamelSpace is also used to turn a UI object's name into the name of its catalogue field
// row, which is looked up exactly, so its output must not change. It judges characters by
// their Unicode category one UTF-16 unit at a time (a character outside the basic plane
// counts as neither letter nor space); the text's bytes are kept as they are.
//
// Thread rule: stateless; any thread.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"

namespace TovixTools {

class Utils final {
 public:
  Utils() = delete;

  // The member's name with spaces at its inner word breaks (see CamelSpace); a value
  // without a named member is written as its decimal number.
  template <Platform::NamedEnum E>
  [[nodiscard]] static std::string ToStringSpaced(E value) {
    return CamelSpace(Platform::ToString(value));
  }

  // Inserts a space before each inner word start: an upper-case letter after a non-upper
  // letter or other character, the last capital of an upper-case run that begins a word
  // ("ABCDef" -> "ABC Def"), and a non-letter after a letter ("Item2" -> "Item 2").
  // Never puts a space first; never trims or collapses spaces already present.
  [[nodiscard]] static std::string CamelSpace(std::string_view text);

  // The last element. Fails with ArgumentOutOfRangeException on an empty list.
  template <typename T>
  [[nodiscard]] static T LastItem(const std::vector<T>& list) {
    if (list.empty())
      throw Platform::ArgumentOutOfRangeException(
          "index", "Index was out of range. Must be non-negative and less than the size of the collection.", "-1");
    return list.back();
  }

  // Removes every entry that `match` accepts. `match` sees each entry (a key-value pair)
  // exactly once; the keys are collected first and removed afterwards, so the map is
  // never changed while it is walked.
  template <typename Map, typename Match>
  requires requires(Map& m, Match& f, const typename Map::value_type& entry) {
    { f(entry) } -> std::convertible_to<bool>;
    m.erase(entry.first);
  }
  static void RemoveAll(Map& map, Match match) {
    std::vector<typename Map::key_type> keys;
    for (const auto& entry : map)
      if (match(entry)) keys.push_back(entry.first);
    for (const auto& key : keys) map.erase(key);
  }
};

}  // namespace TovixTools

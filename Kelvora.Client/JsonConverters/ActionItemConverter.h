// ActionItemConverter: the JSON form of a task's action item, and JsonValue<ActionItem>, through
// which every reading and writing of an item (the task's actionItemsList elements included)
// goes.
//
//   ActionItemConverter::ReadJson(nlohmann::json(R"({"ID":1,"Name":"Draft","Done":false})"));  // the service's form
//   ActionItemConverter::ReadJson(nlohmann::json::parse(R"({"ID":1,"Name":null,"Done":true})"));  // the own form
//   ActionItemConverter::ToJsonText(item);   // {"ID":1,"Name":"Draft","Done":false}
//
// Written as an object with exactly "ID", "Name" (null when missing) and "Done", in this order.
// Read from that object, or from a JSON string holding its text (the service returns a jsonb[]
// column as such strings). All three members must be present with their types; anything else
// throws Platform::FormatException. Stateless; any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "Kelvora.Client/JsonConverters/JsonValue.h"
#include "Kelvora.Client/Tables/ActionItem.h"

namespace Kelvora::Client::JsonConverters {

class ActionItemConverter final {
 public:
  ActionItemConverter() = delete;

  // True only for the action item itself.
  template <typename T>
  [[nodiscard]] static constexpr bool CanConvert() noexcept {
    return std::is_same_v<T, Tables::ActionItem>;
  }

  template <Json J>
  [[nodiscard]] static Tables::ActionItem ReadJson(const J& value) {
    if (value.is_string()) return FromJsonText(value.template get_ref<const typename J::string_t&>());
    if (value.is_object()) return FromJsonText(value.dump());
    internal::ThrowConversion(value, "ActionItem");
  }
  template <Json J>
  static void WriteJson(J& out, const Tables::ActionItem& item) {
    out = J::object();
    out["ID"] = item.ID();
    if (item.Name()) {
      out["Name"] = *item.Name();
    } else {
      out["Name"] = nullptr;
    }
    out["Done"] = item.Done();
  }

  // The item's compact JSON text, members in the order ID, Name, Done.
  [[nodiscard]] static std::string ToJsonText(const Tables::ActionItem& item);
  // An item from its JSON text; FormatException unless it is an object with the three members.
  [[nodiscard]] static Tables::ActionItem FromJsonText(std::string_view text);
};

template <>
struct JsonValue<Tables::ActionItem> {
  template <Json J>
  static Tables::ActionItem Read(const J& value) {
    return ActionItemConverter::ReadJson(value);
  }
  template <Json J>
  static void Write(J& out, const Tables::ActionItem& value) {
    ActionItemConverter::WriteJson(out, value);
  }
};

}  // namespace Kelvora::Client::JsonConverters

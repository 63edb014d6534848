/*
 * Converts an action item to and from JSON text; the ordered JSON type keeps the members in the
 * order WriteJson adds them.
 */
#include "Kelvora.Client/JsonConverters/ActionItemConverter.h"

#include <cstdint>
#include <optional>

namespace Kelvora::Client::JsonConverters {

std::string ActionItemConverter::ToJsonText(const Tables::ActionItem& item) {
  nlohmann::ordered_json out;
  WriteJson(out, item);
  return out.dump();
}

Tables::ActionItem ActionItemConverter::FromJsonText(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  // With exceptions turned off, malformed text comes back as a discarded value, so it ends in the
  // same FormatException as a non-object.
  if (json.is_discarded() || !json.is_object()) internal::ThrowConversion(text, "ActionItem");
  const auto id = json.find("ID");
  const auto name = json.find("Name");
  const auto done = json.find("Done");
  // Must precede the type checks, which dereference these iterators.
  if (id == json.end() || name == json.end() || done == json.end()) internal::ThrowConversion(text, "ActionItem");
  if (!done->is_boolean() || !(name->is_string() || name->is_null())) internal::ThrowConversion(text, "ActionItem");
  std::optional<std::string> itemName;
  if (name->is_string()) itemName = name->get<std::string>();
  // A non-integer or out-of-range ID is rejected here, with an error naming Int32.
  return {JsonValue<std::int32_t>::Read(*id), std::move(itemName), done->get<bool>()};
}

}  // namespace Kelvora::Client::JsonConverters

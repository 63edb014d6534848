// WireMembers: the members of any JSON object read straight (WireJson.h), for envelopes around
// rows such as a cache file's entries.
//
//   JsonConverters::ReadRowArray(text, "DbFieldMaster", [&](WireValue& entry) {
//     JsonConverters::ReadMembers(entry, [&](std::string_view name, WireValue& value) {
//       if (name == "key") JsonConverters::ReadWire(value, key);
//       else if (name == "row") row = rowType.ReadText(JsonConverters::RawJson(value));
//     });
//   });
//
// A member `onMember` does not read is skipped. Faults throw Platform::FormatException.
#pragma once

#include <string_view>

#include "Kelvora.Client/JsonConverters/WireJson.h"

namespace Kelvora::Client::JsonConverters {

// Hands each member of the object `object` to `onMember`, in the order of the text.
void ReadMembers(WireValue& object, FunctionRef<void(std::string_view name, WireValue& value)> onMember);
// The JSON text of a value (an object or array whole), consuming it; valid while the read lasts.
[[nodiscard]] std::string_view RawJson(WireValue& value);

}  // namespace Kelvora::Client::JsonConverters

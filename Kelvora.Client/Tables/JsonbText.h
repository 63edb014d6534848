// JsonbText: one element of a jsonb[] array column held as its JSON text (a task's action item
// until the task table gives the item its own type).
//
//   JsonbText item{R"({"id":1,"name":"Draft","done":false})"};
//   item.ToSqlElementText();   // the dollar-quoted JSON followed by ::JSONB
//
// A plain value; any thread.
#pragma once

#include <string>

#include "Kelvora.Client/Utilities.h"

namespace Kelvora::Client::Tables {

struct JsonbText {
  std::string json;

  // The element's literal in an ARRAY[…] of a VALUES tuple.
  [[nodiscard]] std::string ToSqlElementText() const { return Utilities::ToSafeSqlString(json) + "::JSONB"; }
  friend bool operator==(const JsonbText&, const JsonbText&) = default;
};

}  // namespace Kelvora::Client::Tables

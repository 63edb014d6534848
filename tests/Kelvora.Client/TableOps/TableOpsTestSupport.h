// Helpers of the table-operation tests: rows read from JSON, live rows, a change recorder and
// a fixed literal tag so tuples can be compared as whole texts.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/ColumnValue.h"
#include "Kelvora.Client/DbRow.h"
#include "Platform/Core/Event.h"
#include "tests/Kelvora.Client/TagSequence.h"

namespace Kelvora::Client::TableOpsTests {

// Every dollar-quoted text of a test reads $o1234567$...$o1234567$.
inline constexpr const char* kTag = "$o1234567$";
[[nodiscard]] inline std::string Text(const std::string& text) { return kTag + text + kTag; }

// The values of a VALUES tuple "(a,b,...)", split at the commas that stand outside array
// brackets and dollar-quoted texts (the tests' fixed tag).
[[nodiscard]] inline std::vector<std::string> SplitTupleValues(const std::string& tuple) {
  const std::string body = tuple.substr(1, tuple.size() - 2);
  const std::string tag = kTag;
  std::vector<std::string> values(1);
  bool inText = false;
  int depth = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body.compare(i, tag.size(), tag) == 0) {
      inText = !inText;
      values.back() += tag;
      i += tag.size() - 1;
      continue;
    }
    const char c = body[i];
    if (!inText && c == '[') ++depth;
    if (!inText && c == ']') --depth;
    if (!inText && depth == 0 && c == ',') {
      values.emplace_back();
      continue;
    }
    values.back() += c;
  }
  return values;
}

template <typename T>
[[nodiscard]] std::shared_ptr<T> FromJson(const nlohmann::json& json) {
  auto row = DbRow::CreateForReading<T>();
  row->ReadJson(json);
  row->OnDeserialization();
  return row;
}

template <typename T>
[[nodiscard]] std::shared_ptr<T> Live(std::shared_ptr<T> row) {
  row->SetFireEvents(true);
  return row;
}

struct Change {
  std::string column;
  ChangedEventType type;
  ColumnValue oldValue;
  ColumnValue newValue;
};

// Records a row's OnChanged events.
class Recorder final {
 public:
  explicit Recorder(DbRow& row)
      : token_(
            row.OnChanged().Subscribe([this](DbRow&, const ColumnInfo& c, const ColumnValue& o, const ColumnValue& n) {
              changes.push_back({c.ToString(), c.Type(), o, n});
            })) {}
  std::vector<Change> changes;

 private:
  Platform::Subscription token_;
};

}  // namespace Kelvora::Client::TableOpsTests

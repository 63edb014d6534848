// The schema as the tests read it, and the distinctive JSON rows and VALUES tuples built from
// it independently of the generator: every column gets a value of its own, so a value written
// in the wrong place of a tuple or read from the wrong JSON member shows.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Kelvora::Client::Tables::Testing {

// The tag that the text encoder uses while a TagPin lives.
inline constexpr const char* kPinnedTag = "$o1234567$";

// Pins the encoder's tag for the test's duration, so dollar-quoted literals are predictable.
class TagPin {
 public:
  TagPin();
  ~TagPin();
  TagPin(const TagPin&) = delete;
  TagPin& operator=(const TagPin&) = delete;
};

const nlohmann::json& Schema();
// The table object of a class; throws when the schema has none.
const nlohmann::json& SchemaTable(const std::string& className);

// A row with a distinctive non-null value in every column (and its expected tuple).
nlohmann::json DistinctiveRow(const nlohmann::json& table);
std::string DistinctiveTuple(const nlohmann::json& table);
// A row whose texts are empty, nullable values null and arrays empty (and its expected tuple).
nlohmann::json EmptyRow(const nlohmann::json& table);
std::string EmptyTuple(const nlohmann::json& table);

}  // namespace Kelvora::Client::Tables::Testing

/*
 * Builds, for any table of the schema, a JSON row and the VALUES tuple expected from it, side by
 * side. Build walks the columns in schema order and hands each one with its index to Distinctive
 * or Empty, which fill in the JSON value and the SQL literal together; the public row and tuple
 * functions each keep one half of that pair. The schema is parsed once and shared. Tuples with
 * texts match the encoder's output only while a TagPin lives, since their literals carry the
 * pinned tag.
 */
#include "SchemaFixture.h"

#include <fstream>
#include <stdexcept>

#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::Client::Tables::Testing {
namespace {

using nlohmann::json;

// One slot for the whole file, so two pins must not overlap: the second would store the first
// one's fixed source here as the one to restore.
Utilities::TagSource previousSource;

std::string Quoted(const std::string& text) { return std::string(kPinnedTag) + text + kPinnedTag; }

// Highest of six bits first, so 5 becomes B'000101'.
std::string Bits(int flags) {
  std::string bits;
  for (int bit = 5; bit >= 0; --bit) bits += (flags >> bit) & 1 ? '1' : '0';
  return "B'" + bits + "'";
}

Platform::DateTime DateOf(std::size_t i) {
  return Platform::DateTime(2001, 2, 3, 4, 5, 6, Platform::DateTimeKind::Utc).AddMinutes(static_cast<double>(i));
}

// The distinctive JSON value of column i and its literal, for a scalar type.
void Scalar(const std::string& type, const std::string& name, std::size_t i, json& value, std::string& literal) {
  // Signed 64-bit, so that the int64 sum below cannot overflow: column 3 gives 103, 100003 or
  // 10000000003 by type.
  const auto n = static_cast<std::int64_t>(i);
  if (type == "int16") {
    value = 100 + n;
  } else if (type == "int32") {
    value = 100000 + n;
  } else if (type == "int64") {
    value = 10000000000 + n;
  } else if (type == "bool") {
    value = i % 2 == 0;
    literal = i % 2 == 0 ? "True" : "False";
    return;
  } else if (type == "float") {
    // A half is exact in binary, so the value and the literal agree without rounding: column 3
    // gives 3.5 in both.
    value = static_cast<double>(n) + 0.5;
    literal = std::to_string(n) + ".5";
    return;
  } else if (type == "datetime") {
    value = DateOf(i).ToString("o");
    literal = "'" + DateOf(i).ToString("s") + "'";
    return;
  } else if (type == "timespan") {
    // The added one keeps column 0 from getting a zero span; column 4 gives five minutes and
    // 'PT5M'.
    value = Platform::TimeSpan::FromMinutes(static_cast<double>(n + 1)).ToString();
    literal = "'PT" + std::to_string(n + 1) + "M'";
    return;
  } else if (type == "text") {
    value = "t" + name;
    literal = Quoted("t" + name);
    return;
  } else if (type == "flags") {
    // Stays within 1 to 63, so the value is never zero and fits the six digits of Bits: index 62
    // gives 63, index 63 starts again at 1.
    const int flags = static_cast<int>(i % 63) + 1;
    value = flags;
    literal = Bits(flags);
    return;
  } else {
    throw std::runtime_error("unknown type " + type);
  }
  // Only the integer types get here; the other branches have set their literal and returned.
  literal = value.dump();
}

void Distinctive(const json& column, std::size_t i, json& value, std::string& literal) {
  const auto type = column.at("type").get<std::string>();
  const auto name = column.at("name").get<std::string>();
  if (!type.ends_with("[]")) {
    Scalar(type, name, i, value, literal);
    return;
  }
  value = json::array();
  literal = "ARRAY[";
  const auto element = type.substr(0, type.size() - 2);
  if (element == "jsonb") {
    // The one JSON element column holds action items, in their written form.
    const std::string item =
        "{\"ID\":" + std::to_string(i) + ",\"Name\":\"item " + std::to_string(i) + "\",\"Done\":true}";
    value.push_back(item);
    literal += Quoted(item) + "::JSONB]";
    return;
  }
  // Two elements, built from i and i + 1, show the order within the array as well: an int64 array
  // at index 7 becomes ARRAY[10000000007,10000000008].
  for (std::size_t k = 0; k < 2; ++k) {
    json v;
    std::string l;
    Scalar(element, name + std::to_string(k), i + k, v, l);
    value.push_back(v);
    literal += (k ? "," : "") + l;
  }
  literal += "]";
}

// The JSON value of an empty array or text is the same whether or not the column is nullable; only
// the expected literal differs.
void Empty(const json& column, json& value, std::string& literal) {
  const auto type = column.at("type").get<std::string>();
  const bool nullable = column.at("nullable").get<bool>();
  if (type.ends_with("[]")) {
    value = json::array();
    literal = nullable ? "NULL" : "'{}'";
  } else if (type == "text") {
    value = "";
    literal = nullable ? "NULL" : Quoted("");
  } else if (nullable) {
    value = nullptr;
    literal = "NULL";
  } else {
    Scalar(type, column.at("name").get<std::string>(), 500, value, literal);  // another key than the distinctive row's
  }
}

template <typename F>
std::pair<json, std::string> Build(const json& table, F valueOf) {
  json row = json::object();
  std::string tuple = "(";
  std::size_t i = 0;
  for (const auto& column : table.at("columns")) {
    json value;
    std::string literal;
    valueOf(column, i, value, literal);
    row[column.at("name").get<std::string>()] = value;
    if (i) tuple += ",";
    // A DEFAULT column still gets a JSON value and uses up an index, so the columns after it keep
    // their schema position.
    tuple += column.at("tuple") == "DEFAULT" ? std::string("DEFAULT") : literal;
    ++i;
  }
  return {row, tuple + ")"};
}

}  // namespace

TagPin::TagPin() {
  previousSource = Utilities::SetTagSource([] { return 1234567; });
}
TagPin::~TagPin() { Utilities::SetTagSource(previousSource); }

const json& Schema() {
  // If opening or parsing throws, the static stays uninitialised and the next call tries again.
  // Once built it lives to the end of the program, so references from SchemaTable stay valid.
  static const json schema = [] {
    std::ifstream in(KELVORA_TABLE_SCHEMA);
    if (!in) throw std::runtime_error("cannot open the schema");
    return json::parse(in);
  }();
  return schema;
}

const json& SchemaTable(const std::string& className) {
  for (const auto& t : Schema().at("tables")) {
    if (t.at("class") == className) return t;
  }
  throw std::runtime_error("no table " + className);
}

json DistinctiveRow(const json& table) { return Build(table, Distinctive).first; }
std::string DistinctiveTuple(const json& table) { return Build(table, Distinctive).second; }
json EmptyRow(const json& table) {
  return Build(table, [](const json& c, std::size_t, json& v, std::string& l) { Empty(c, v, l); }).first;
}
std::string EmptyTuple(const json& table) {
  return Build(table, [](const json& c, std::size_t, json& v, std::string& l) { Empty(c, v, l); }).second;
}

}  // namespace Kelvora::Client::Tables::Testing

// JSON forms and hashes of the wire records. Member names and their order are the wire format.
#include <nlohmann/json.hpp>
#include <optional>

#include "Kelvora.Core/EmailInfo.h"
#include "Kelvora.Core/NewRowInfo.h"
#include "Kelvora.Core/SearchQuery.h"
#include "Kelvora.Core/internal/TextHash.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::Core {
namespace {

// The cast to unsigned makes the arithmetic in the GetHashCode methods wrap modulo 2^32; in signed
// integers the multiplication by 397 could overflow, which is undefined.
std::uint32_t Hash(const std::string& text) { return static_cast<std::uint32_t>(internal::TextHash(text)); }

// One template body serves both nlohmann types. The order of the assignments shows only in
// ordered_json, which keeps insertion order; json sorts its keys.
template <typename Json>
void WriteNewRow(Json& j, const NewRowInfo& v) {
  j = Json::object();
  j["rowString"] = v.rowString;
  j["serial"] = v.serial;
}

template <typename Json>
void ReadNewRow(const Json& j, NewRowInfo& v) {
  // at() throws when the member is missing and get() when its type is wrong. A bad "serial"
  // therefore throws after rowString has already been replaced.
  v.rowString = j.at("rowString").template get<std::string>();
  v.serial = j.at("serial").template get<bool>();
}

template <typename Json>
void WriteSearch(Json& j, const SearchQuery& v) {
  j = Json::object();
  j["whereQuery"] = v.whereQuery;
  j["tables"] = v.tables;
  // Absent columns are written as null and an empty list as [], so ReadSearch can tell the two
  // apart.
  if (v.columns) {
    j["columns"] = *v.columns;
  } else {
    j["columns"] = nullptr;
  }
}

template <typename Json>
void ReadSearch(const Json& j, SearchQuery& v) {
  // The member must be present but may be null, which reads as the empty text and is written back
  // as "", not null.
  const auto& where = j.at("whereQuery");
  v.whereQuery = where.is_null() ? std::string() : where.template get<std::string>();
  v.tables = j.at("tables").template get<std::vector<std::string>>();
  const auto columns = j.find("columns");
  // Missing and null both mean no columns. The reset is needed because v may still hold a list
  // from before.
  if (columns == j.end() || columns->is_null()) {
    v.columns.reset();
  } else {
    v.columns = columns->template get<std::vector<std::string>>();
  }
}

template <typename Json>
void WriteEmail(Json& j, const EmailInfo& v) {
  j = Json::object();
  // The type travels as a number, while the keys of data travel as names.
  j["type"] = static_cast<std::int32_t>(v.type);
  j["toAddresses"] = v.toAddresses;
  j["ccAddresses"] = v.ccAddresses;
  Json data = Json::object();
  for (const auto& [key, text] : v.data) data[Platform::ToString(key)] = text;
  j["data"] = std::move(data);
}

template <typename Json>
void ReadEmail(const Json& j, EmailInfo& v) {
  v.type = static_cast<SendEmailType>(j.at("type").template get<std::int32_t>());
  v.toAddresses = j.at("toAddresses").template get<std::vector<std::string>>();
  v.ccAddresses = j.at("ccAddresses").template get<std::vector<std::string>>();
  // The loop below only adds or overwrites entries, so old ones would survive without this.
  v.data.clear();
  for (const auto& [name, text] : j.at("data").items()) {
    std::optional<EmailData> key;  // by member name only, never by number
    // Reverses the naming done in WriteEmail by comparing the exact, case-sensitive name of each
    // enumeration value.
    for (const auto value : Platform::EnumValues<EmailData>()) {
      if (Platform::ToString(value) == name) key = value;
    }
    // One unknown key fails the whole read; by then the type, the addresses and any earlier
    // entries are already stored in v.
    if (!key) throw Platform::FormatException("Unknown e-mail data key \"" + name + "\".");
    v.data[*key] = text.template get<std::string>();
  }
}

}  // namespace

std::int32_t NewRowInfo::GetHashCode() const noexcept {
  // With a text hash of 2, 2 * 397 = 794, and a true serial flips the lowest bit to give 795.
  return static_cast<std::int32_t>((Hash(rowString) * 397u) ^ (serial ? 1u : 0u));
}

std::int32_t SearchQuery::GetHashCode() const noexcept {
  std::uint32_t h = Hash(whereQuery);
  // Each step multiplies before mixing, so order counts: h = 1 and a table hash of 2 give 397 ^ 2
  // = 399. Columns continue the same run, so tables {a, b} without columns hash like table {a}
  // with column {b}, and absent columns hash like empty ones.
  for (const auto& table : tables) h = Hash(table) ^ (h * 397u);
  if (columns) {
    for (const auto& column : *columns) h = Hash(column) ^ (h * 397u);
  }
  return static_cast<std::int32_t>(h);
}

std::int32_t EmailInfo::GetHashCode() const noexcept {
  std::uint32_t h = static_cast<std::uint32_t>(type);
  for (const auto& a : toAddresses) h = Hash(a) ^ (h * 397u);
  for (const auto& a : ccAddresses) h = Hash(a) ^ (h * 397u);
  // Adding the key makes the same text count differently under another key.
  for (const auto& [key, text] : data) h = (Hash(text) + static_cast<std::uint32_t>(key)) ^ (h * 397u);
  return static_cast<std::int32_t>(h);
}

// nlohmann finds these overloads by argument-dependent lookup, so they must stay in the namespace
// of the record types.
void to_json(nlohmann::json& j, const NewRowInfo& v) { WriteNewRow(j, v); }
void to_json(nlohmann::ordered_json& j, const NewRowInfo& v) { WriteNewRow(j, v); }
void from_json(const nlohmann::json& j, NewRowInfo& v) { ReadNewRow(j, v); }
void from_json(const nlohmann::ordered_json& j, NewRowInfo& v) { ReadNewRow(j, v); }

void to_json(nlohmann::json& j, const SearchQuery& v) { WriteSearch(j, v); }
void to_json(nlohmann::ordered_json& j, const SearchQuery& v) { WriteSearch(j, v); }
void from_json(const nlohmann::json& j, SearchQuery& v) { ReadSearch(j, v); }
void from_json(const nlohmann::ordered_json& j, SearchQuery& v) { ReadSearch(j, v); }

void to_json(nlohmann::json& j, const EmailInfo& v) { WriteEmail(j, v); }
void to_json(nlohmann::ordered_json& j, const EmailInfo& v) { WriteEmail(j, v); }
void from_json(const nlohmann::json& j, EmailInfo& v) { ReadEmail(j, v); }
void from_json(const nlohmann::ordered_json& j, EmailInfo& v) { ReadEmail(j, v); }

}  // namespace Kelvora::Core

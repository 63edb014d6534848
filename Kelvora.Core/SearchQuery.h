// SearchQuery: the body of a search, a column search and a count: the WHERE text, the tables
// it touches (the wanted table first, except in a column search) and the wanted columns
// (absent for whole rows and counts; each "abbr.column").
//
//   nlohmann::ordered_json body = SearchQuery(ToString(query), {"me"}, std::nullopt);
//   // {"whereQuery":" WHERE me.parentID = 4201","tables":["me"],"columns":null}
//
// A small value; any thread. The hash is the bucket of the client's request sharing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Kelvora::Core {

struct SearchQuery {
  std::string whereQuery;
  std::vector<std::string> tables;
  std::optional<std::vector<std::string>> columns;

  SearchQuery() = default;
  SearchQuery(std::string whereQuery, std::vector<std::string> tables, std::optional<std::vector<std::string>> columns)
      : whereQuery(std::move(whereQuery)), tables(std::move(tables)), columns(std::move(columns)) {}

  // Order of tables and columns matters; present columns never equal absent ones.
  friend bool operator==(const SearchQuery&, const SearchQuery&) = default;
  // h = hash(whereQuery); then h = hash(x) xor (h * 397) over the tables, then the columns.
  [[nodiscard]] std::int32_t GetHashCode() const noexcept;
};

void to_json(nlohmann::json& j, const SearchQuery& v);
void to_json(nlohmann::ordered_json& j, const SearchQuery& v);
void from_json(const nlohmann::json& j, SearchQuery& v);
void from_json(const nlohmann::ordered_json& j, SearchQuery& v);

}  // namespace Kelvora::Core

template <>
struct std::hash<Kelvora::Core::SearchQuery> {
  std::size_t operator()(const Kelvora::Core::SearchQuery& v) const noexcept {
    return static_cast<std::uint32_t>(v.GetHashCode());
  }
};

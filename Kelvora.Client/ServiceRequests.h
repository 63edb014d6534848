// ServiceRequests: pure builders of the requests that KelvoraClient sends to the database
// service. Each returns the request (or its body) and sends nothing, so each form is tested
// on its own, byte for byte.
//
//   HttpRequest insert = ServiceRequests::Insert("me", NewRowInfo(row->ToRowString(), true));
//   SearchQuery search = ServiceRequests::RowSearch("pm5", query, true);   // status conditions added
//   HttpRequest post = ServiceRequests::Search(ServiceRequests::SearchUri, search);
//   HttpRequest patch = ServiceRequests::ColumnPatch("ma", 42, ServiceRequests::PatchBody("city", literal));
//
// Bodies are compact JSON, sent as UTF-8 "application/json". Every value inside a WHERE text,
// a tuple or a literal was written by the literal encoders; the builders add only table
// abbreviations, column names, decimal numbers and fixed operators. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Kelvora.Core/EmailInfo.h"
#include "Kelvora.Core/NewRowInfo.h"
#include "Kelvora.Core/SearchQuery.h"

namespace Kelvora::Client::ServiceRequests {

inline constexpr std::string_view DatabaseUri = "database";
inline constexpr std::string_view SearchUri = "search";
inline constexpr std::string_view CountUri = "search/count";
inline constexpr std::string_view EmailUri = "sendemail";
inline constexpr std::string_view ContentType = "application/json";
inline constexpr std::string_view Post = "POST";
inline constexpr std::string_view Patch = "PATCH";

// POST "database/{abbr}" with the NewRowInfo body (the path is not escaped), on a fresh connection.
[[nodiscard]] HttpRequest Insert(std::string_view tableAbbr, const Core::NewRowInfo& info);

// The member name of one element of an array column: "{0}[{1}]" with the 1-based position.
[[nodiscard]] std::string ElementColumnName(std::string_view columnName, std::int32_t index);

// The column-update body: {"<column>":"<literal>"} and, for a dated row, the last-updated
// column with its literal as the second member.
struct LastUpdatedMember {
  std::string ColumnName;
  std::string Literal;
};
[[nodiscard]] std::string PatchBody(std::string_view columnName, std::string_view literal,
                                    const std::optional<LastUpdatedMember>& lastUpdated = std::nullopt);
// PATCH "database/{abbr}/{key}", URI-escaped, with a body made by PatchBody.
[[nodiscard]] HttpRequest ColumnPatch(std::string_view tableAbbr, std::int64_t key, std::string body);

// The body of a row search or count for the table `tableAbbr`: the query's tables with the
// wanted table first, and with `excludeInactive` one "abbr.status >= 1" per table ANDed to
// the query (the caller's query is not changed). "columns" is null.
[[nodiscard]] Core::SearchQuery RowSearch(std::string_view tableAbbr, const WhereQueryPtr& query, bool excludeInactive);
// The body of a column search: the query's tables (or, without a query, the columns' distinct
// tables in column order), not reordered; status conditions as in RowSearch; "columns" the
// wanted columns as "abbr.column" in the caller's order.
[[nodiscard]] Core::SearchQuery ColumnSearch(const WhereQueryPtr& query, bool excludeInactive,
                                             const std::vector<ColumnInfo>& columns);
// POST `uri` ("search" or "search/count") with the SearchQuery body.
[[nodiscard]] HttpRequest Search(std::string_view uri, const Core::SearchQuery& query);
// POST "sendemail" with the EmailInfo body, on a fresh connection.
[[nodiscard]] HttpRequest Email(const Core::EmailInfo& info);

// Percent-encodes every byte of `path` except letters, digits, "-", ".", "_", "~" and "/".
[[nodiscard]] std::string EscapePath(std::string_view path);

}  // namespace Kelvora::Client::ServiceRequests

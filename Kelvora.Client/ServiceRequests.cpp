/*
 * Builds HttpRequest values from table abbreviations, queries and row data. Reads take two stages:
 * RowSearch or ColumnSearch settles the table list and the WHERE text, then Search serialises the
 * SearchQuery they return. A column update also takes two, with PatchBody's text handed on to
 * ColumnPatch, while Insert and Email need one call. Every request is assembled by Make, which
 * sets the content type, and calls share nothing but constants.
 */
#include "Kelvora.Client/ServiceRequests.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/JsonConverters/WireJson.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::ServiceRequests {

namespace {

HttpRequest Make(std::string_view method, std::string path, std::string body, bool freshConnection = false) {
  return HttpRequest{std::string(method), std::move(path), std::move(body), std::string(ContentType), freshConnection};
}

// `query` AND one "abbr.status >= 1" per table, in table order; `query` itself is unchanged.
WhereQueryPtr WithStatusConditions(const WhereQueryPtr& query, const std::vector<std::string>& tables) {
  // Without tables `status` below would stay null and be ANDed to the query, so the query is
  // returned as it came, null included.
  if (tables.empty()) return query;
  const std::string active = Utilities::ToSqlString(DbStatusMasterKeys::Active);
  WhereQueryPtr status;
  for (const auto& table : tables) {
    auto condition =
        Condition::Make(Platform::Format(DbRow::StatusColumnFormat, table), active, ConditionOp::GreaterEqual);
    // The first condition starts the chain, as there is nothing yet to AND it with.
    status = status ? (status & condition) : WhereQuery::From(condition);
  }
  return query ? (query & status) : status;
}

}  // namespace

HttpRequest Insert(std::string_view tableAbbr, const Core::NewRowInfo& info) {
  // Written straight: the row's tuple can be long, and the text is the same as the record's dump.
  std::string body;
  // The spare 32 bytes are for member names and punctuation; escapes in the row text can still
  // make the string grow.
  body.reserve(info.rowString.size() + 32);
  JsonConverters::WriteName(body, "rowString", true);
  JsonConverters::WriteWire(body, info.rowString);
  JsonConverters::WriteName(body, "serial", false);
  JsonConverters::WriteWire(body, info.serial);
  body += '}';
  return Make(Post, Platform::Format("{0}/{1}", DatabaseUri, tableAbbr), std::move(body), true);
}

std::string ElementColumnName(std::string_view columnName, std::int32_t index) {
  // Widened before the addition, so index 2147483647 gives 2147483648 and does not overflow; index
  // 0 of "tags" gives "tags[1]".
  return Platform::Format("{0}[{1}]", columnName, static_cast<std::int64_t>(index) + 1);
}

std::string PatchBody(std::string_view columnName, std::string_view literal,
                      const std::optional<LastUpdatedMember>& lastUpdated) {
  // The ordered type keeps insertion order; plain nlohmann::json would sort the members by name.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body[std::string(columnName)] = std::string(literal);
  // If both names are equal, this replaces the first literal and the body has one member.
  if (lastUpdated) body[lastUpdated->ColumnName] = lastUpdated->Literal;
  return body.dump();
}

HttpRequest ColumnPatch(std::string_view tableAbbr, std::int64_t key, std::string body) {
  // Escaping the joined path works because EscapePath keeps "/", so the separators survive.
  return Make(Patch, EscapePath(Platform::Format("{0}/{1}/{2}", DatabaseUri, tableAbbr, key)), std::move(body));
}

Core::SearchQuery RowSearch(std::string_view tableAbbr, const WhereQueryPtr& query, bool excludeInactive) {
  std::vector<std::string> tables = query ? query->GetReferencedTables() : std::vector<std::string>{};
  const std::string wanted(tableAbbr);
  if (tables.empty()) {
    tables.push_back(wanted);
  } else if (tables.front() != wanted) {
    // Erasing first keeps the wanted table from being listed twice: a, pm5, b with pm5 wanted
    // becomes pm5, a, b. A table not in the list is simply added in front.
    tables.erase(std::remove(tables.begin(), tables.end(), wanted), tables.end());
    tables.insert(tables.begin(), wanted);
  }
  // Must come before `tables` is moved into the result, since the conditions are made from it.
  const WhereQueryPtr where = excludeInactive ? WithStatusConditions(query, tables) : query;
  return Core::SearchQuery(ToString(where), std::move(tables), std::nullopt);
}

Core::SearchQuery ColumnSearch(const WhereQueryPtr& query, bool excludeInactive,
                               const std::vector<ColumnInfo>& columns) {
  std::vector<std::string> tables;
  if (query) {
    tables = query->GetReferencedTables();
  } else {
    for (const auto& column : columns) {
      // The linear search keeps first-seen order: columns of me, ma, me give me, ma.
      if (std::find(tables.begin(), tables.end(), column.TableAbbr()) == tables.end())
        tables.push_back(column.TableAbbr());
    }
  }
  std::vector<std::string> names;
  names.reserve(columns.size());
  for (const auto& column : columns) names.push_back(column.ToString());
  const WhereQueryPtr where = excludeInactive ? WithStatusConditions(query, tables) : query;
  return Core::SearchQuery(ToString(where), std::move(tables), std::move(names));
}

HttpRequest Search(std::string_view uri, const Core::SearchQuery& query) {
  nlohmann::ordered_json body = query;
  return Make(Post, std::string(uri), body.dump());
}

HttpRequest Email(const Core::EmailInfo& info) {
  nlohmann::ordered_json body = info;
  return Make(Post, std::string(EmailUri), body.dump(), true);
}

std::string EscapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(path.size());
  for (const char ch : path) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      escaped.push_back(ch);
    } else {
      // "[" (0x5B) becomes "%5B". "%" is encoded too, so a path must be escaped only once: "%20"
      // would become "%2520".
      escaped.push_back('%');
      escaped.push_back(kHex[c >> 4]);
      escaped.push_back(kHex[c & 0x0F]);
    }
  }
  return escaped;
}

}  // namespace Kelvora::Client::ServiceRequests

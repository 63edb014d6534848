// RequestSql: the one statement that answers a request of the database service protocol,
// composed from a request body and checked against the schema before anything reaches the
// database. Pure: no connection, no I/O.
//
//   auto sql = DevService::RequestSql::Search(schema, body, /*count=*/false);
//   // sql.Sql: SELECT ... FROM "ma" WHERE ma.parentID = 4201 ORDER BY "ma"."rowid"
//   // sql.Output: the columns of the answer rows, in select order, with their JSON names
//
// A body or path the schema does not cover throws BadRequest. The WHERE texts, VALUES tuples
// and literals of the protocol are client-composed SQL and enter the statement as they are;
// table and column names are checked and quoted, keys are bound as parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DevService/Schema.h"
#include "Platform/Core/Exceptions.h"

namespace DevService {

// A request that the service refuses before it reaches the database (answered with 400).
class BadRequest final : public Platform::Exception {
 public:
  using Platform::Exception::Exception;
  const char* TypeName() const noexcept override { return "BadRequest"; }
};

struct OutputColumn {
  std::string JsonName;
  const ColumnSchema* Column = nullptr;
};

struct RequestSql {
  enum class Kind { Insert, Update, Rows, Columns, Count };

  Kind RequestKind = Kind::Rows;
  std::string Sql;
  std::vector<std::optional<std::string>> Params;
  bool ReadOnly = false;
  bool AnswerKey = false;            // insert with "serial": answer the new key
  std::vector<OutputColumn> Output;  // Rows and Columns: one per result column

  // POST database/{abbr} with a NewRowInfo body.
  static RequestSql Insert(const Schema& schema, std::string_view abbr, std::string_view body);
  // PATCH database/{abbr}/{key} with an object of column name (or "name[n]") to literal.
  static RequestSql Update(const Schema& schema, std::string_view abbr, std::string_view key, std::string_view body);
  // POST search (count false) or search/count (count true) with a SearchQuery body.
  static RequestSql Search(const Schema& schema, std::string_view body, bool count);
};

// The SELECT-list expression that reads a column in the form the JSON writer expects.
[[nodiscard]] std::string SelectExpression(const TableSchema& table, const ColumnSchema& column);

}  // namespace DevService

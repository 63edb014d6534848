// Schema: the tables of the database service as the committed schema file lists them, and the
// PostgreSQL definitions the test service makes from it.
//
//   auto schema = DevService::Schema::Load("Kelvora.Client/Tables/schema.json");
//   const DevService::TableSchema* t = schema.FindTable("ma");      // nullptr when unknown
//   const DevService::ColumnSchema* c = t->FindColumn("parentID");  // exact, camelCase name
//   std::string ddl = schema.Ddl();                                 // what the service loads
//
// Immutable after Load; safe to read from any thread. Column names keep the schema's camelCase
// spelling for JSON; in SQL they are the lower-case (folded) names, so that the unquoted
// "ma.parentID" of a client's WHERE text names the column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DevService {

enum class ColumnType { Int16, Int32, Int64, Bool, Float, Double, DateTime, TimeSpan, Text, Flags, ActionItem };

struct ColumnSchema {
  std::string Name;     // camelCase, as in JSON and in the client's requests
  std::string SqlName;  // lower-case, as PostgreSQL folds the unquoted name
  ColumnType Type = ColumnType::Int32;
  bool IsArray = false;
  bool Nullable = false;

  // The PostgreSQL type: "bigint", "bit(6)[]", ...
  [[nodiscard]] std::string SqlType() const;
  // The quoted SQL identifier ("\"parentid\"").
  [[nodiscard]] std::string Quoted() const;
};

struct TableSchema {
  std::string Class;  // table class, e.g. "DbMemberAddresses"
  std::string Abbr;   // table name in SQL and in request paths
  std::string Key;    // key column (camelCase)
  bool ServerAssignedKey = false;
  std::optional<std::string> Parent;  // parent table's abbreviation, for child tables
  std::optional<std::string> ParentColumn;
  std::vector<ColumnSchema> Columns;  // server order
  // Fixed lookup rows (compact JSON objects of column name to scalar value), inserted when the
  // tables are made and again after every reset.
  std::vector<std::string> LookupRows;

  [[nodiscard]] const ColumnSchema* FindColumn(std::string_view name) const;
  [[nodiscard]] const ColumnSchema& KeyColumn() const;
  [[nodiscard]] std::string Quoted() const;
};

class Schema final {
 public:
  // Reads the schema file; throws Platform::FormatException (message names the fault) when it is
  // not the expected form, and Platform::IOException when it cannot be read.
  static Schema Load(const std::string& path);
  // Load, then the lookup rows of lookupRowsPath (see AddLookupRows) when it is not empty.
  static Schema Load(const std::string& path, const std::string& lookupRowsPath);
  static Schema Parse(std::string_view jsonText);
  // Adds fixed lookup rows: a JSON object of table abbreviation to a list of rows, each an
  // object of column name to a number, text, boolean or null. Throws FormatException for an
  // unknown table or column.
  void AddLookupRows(std::string_view jsonText);
  void LoadLookupRows(const std::string& path);

  [[nodiscard]] const std::vector<TableSchema>& Tables() const { return tables_; }
  [[nodiscard]] const TableSchema* FindTable(std::string_view abbr) const;

  // The statements that create every table (schema order, columns in server order), then the
  // foreign keys of child tables and the service's helper function; one statement per line group.
  [[nodiscard]] std::string Ddl() const;
  // The same, one statement per entry.
  [[nodiscard]] std::vector<std::string> DdlStatements() const;

 private:
  std::vector<TableSchema> tables_;
};

// The quoted SQL identifier of a name: double quotes around it, inner double quotes doubled.
[[nodiscard]] std::string QuoteIdentifier(std::string_view name);

// Name of the helper function that sets one array element (1-based) and fills a gap up to it
// with NULLs, so that a NULL or short array never gets a lower bound other than 1.
inline constexpr std::string_view SetElementFunction = "devservice_set_element";

}  // namespace DevService

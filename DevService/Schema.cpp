/*
 * Reads the JSON description of the tables into checked TableSchema and ColumnSchema objects and
 * writes the DDL that creates them. Load reads a file and hands its text to Parse, which builds
 * the tables one by one and links parents in a second pass. Lookup rows can be added only after
 * that, since they are checked against the parsed columns. Bad content throws FormatException and
 * an unreadable file IOException. KeyColumn and DdlStatements dereference lookups without a test,
 * relying on what Parse has verified.
 */
#include "DevService/Schema.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace DevService {
namespace {

using Json = nlohmann::json;

// Folds ASCII letters only and ignores the locale, which for plain identifiers equals PostgreSQL's
// folding of unquoted names.
std::string ToLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A name usable as an unquoted SQL identifier: the client writes "abbr.column" without quotes.
bool IsPlainIdentifier(std::string_view name) {
  // PostgreSQL cuts identifiers at 63 bytes by default, so longer names could collide or no longer
  // match.
  if (name.empty() || name.size() > 63) return false;
  // The first character has its own test because the loop below also admits digits: "a1" passes,
  // "1a" does not.
  if (!((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z') || name[0] == '_')) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Expects the element type, with any "[]" already removed by ParseColumn. Spelling is
// case-sensitive, and where only serves the error message. The std::less<> comparator lets find
// take the string_view without building a string.
ColumnType ParseType(std::string_view text, const std::string& where) {
  static const std::map<std::string, ColumnType, std::less<>> kTypes = {
      {"int16", ColumnType::Int16},
      {"int32", ColumnType::Int32},
      {"int64", ColumnType::Int64},
      {"bool", ColumnType::Bool},
      {"float", ColumnType::Float},
      {"double", ColumnType::Double},
      {"datetime", ColumnType::DateTime},
      {"timespan", ColumnType::TimeSpan},
      {"text", ColumnType::Text},
      {"flags", ColumnType::Flags},
      {"actionItem", ColumnType::ActionItem},
      {"actionitem", ColumnType::ActionItem},
      {"jsonb", ColumnType::ActionItem},
      {"json", ColumnType::ActionItem},
  };
  auto it = kTypes.find(text);
  if (it == kTypes.end())
    throw Platform::FormatException(Platform::Format("Unknown column type '{0}' in {1}.", text, where));
  return it->second;
}

std::string SqlScalarType(ColumnType type) {
  switch (type) {
    case ColumnType::Int16:
      return "smallint";
    case ColumnType::Int32:
      return "integer";
    case ColumnType::Int64:
      return "bigint";
    case ColumnType::Bool:
      return "boolean";
    case ColumnType::Float:
      return "real";
    case ColumnType::Double:
      return "double precision";
    // A timestamp carries no zone, so PostgreSQL returns the stored UTC time unshifted and
    // JsonWriter can simply append "Z".
    case ColumnType::DateTime:
      return "timestamp";
    case ColumnType::TimeSpan:
      return "interval";
    case ColumnType::Text:
      return "text";
    case ColumnType::Flags:
      return "bit(6)";
    case ColumnType::ActionItem:
      return "jsonb";
  }
  // Reached only by a value that matches no case above.
  return "text";
}

// The result refers into object, so the parsed document must stay alive while it is used.
const Json& Member(const Json& object, const char* name, const std::string& where) {
  auto it = object.find(name);
  if (it == object.end()) throw Platform::FormatException(Platform::Format("Missing \"{0}\" in {1}.", name, where));
  return *it;
}

std::string StringMember(const Json& object, const char* name, const std::string& where) {
  const Json& value = Member(object, name, where);
  if (!value.is_string())
    throw Platform::FormatException(Platform::Format("\"{0}\" of {1} is not a text.", name, where));
  return value.get<std::string>();
}

// Lenient by design of its tests: a missing member, a null, a non-text and an empty text all count
// as absent and raise no error.
std::optional<std::string> OptionalString(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
}

// Anything but a JSON true reads as false, so "nullable": "yes" still gives a NOT NULL column.
bool BoolMember(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

ColumnSchema ParseColumn(const Json& json, const std::string& table) {
  if (!json.is_object()) throw Platform::FormatException(Platform::Format("A column of {0} is not an object.", table));
  ColumnSchema column;
  column.Name = StringMember(json, "name", table);
  // Built as soon as the name is known, so that later errors can point at the column and not just
  // its table.
  std::string where = Platform::Format("column {0}.{1}", table, column.Name);
  if (!IsPlainIdentifier(column.Name)) {
    throw Platform::FormatException(Platform::Format("The name of {0} is not a plain identifier.", where));
  }
  // The client writes ma.parentID unquoted, which PostgreSQL reads as parentid. The DDL quotes its
  // names, so the column has to be created under the folded one.
  column.SqlName = ToLower(column.Name);
  std::string type = StringMember(json, "type", where);
  // "int32[]" has seven characters and is cut to "int32". A lone "[]" is not cut, and "int32[][]"
  // keeps one pair; ParseType rejects both as unknown.
  if (type.size() > 2 && type.ends_with("[]")) {
    column.IsArray = true;
    type.resize(type.size() - 2);
  }
  column.Type = ParseType(type, where);
  column.Nullable = BoolMember(json, "nullable");
  return column;
}

}  // namespace

// An inner quote is doubled, as SQL requires: a"b becomes "a""b".
std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string ColumnSchema::SqlType() const { return SqlScalarType(Type) + (IsArray ? "[]" : ""); }

std::string ColumnSchema::Quoted() const { return QuoteIdentifier(SqlName); }

// Compares the schema spelling, not SqlName. The pointer refers into Columns and is lost if that
// vector grows.
const ColumnSchema* TableSchema::FindColumn(std::string_view name) const {
  for (const ColumnSchema& column : Columns) {
    if (column.Name == name) return &column;
  }
  return nullptr;
}

// Requires that Key names an existing column, which Parse ensures before it stores a table; a
// table filled in by hand must keep the same rule.
const ColumnSchema& TableSchema::KeyColumn() const { return *FindColumn(Key); }

std::string TableSchema::Quoted() const { return QuoteIdentifier(Abbr); }

namespace {
// Binary mode keeps the bytes as they are in the file. An empty file gives an empty text, which
// the parsers then refuse as not being a JSON object.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Platform::IOException(Platform::Format("Cannot read the file '{0}'.", path));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

Schema Schema::Load(const std::string& path) { return Parse(ReadFile(path)); }

// An empty lookupRowsPath means no lookup rows, not an error.
Schema Schema::Load(const std::string& path, const std::string& lookupRowsPath) {
  Schema schema = Load(path);
  if (!lookupRowsPath.empty()) schema.LoadLookupRows(lookupRowsPath);
  return schema;
}

void Schema::LoadLookupRows(const std::string& path) { AddLookupRows(ReadFile(path)); }

Schema Schema::Parse(std::string_view jsonText) {
  Json root = Json::parse(jsonText, nullptr, false);
  if (root.is_discarded() || !root.is_object()) throw Platform::FormatException("The schema is not a JSON object.");
  const Json& tables = Member(root, "tables", "the schema");
  if (!tables.is_array()) throw Platform::FormatException("\"tables\" of the schema is not an array.");

  Schema schema;
  for (const Json& entry : tables) {
    if (!entry.is_object()) throw Platform::FormatException("A table of the schema is not an object.");
    TableSchema table;
    table.Abbr = StringMember(entry, "abbr", "a table");
    // Abbreviations are quoted in the DDL but written unquoted by the client, so one with capitals
    // would be created under a name the client's SQL does not reach.
    if (!IsPlainIdentifier(table.Abbr) || table.Abbr != ToLower(table.Abbr)) {
      throw Platform::FormatException(
          Platform::Format("The abbreviation '{0}' is not a lower-case identifier.", table.Abbr));
    }
    if (schema.FindTable(table.Abbr)) {
      throw Platform::FormatException(Platform::Format("The table '{0}' is listed twice.", table.Abbr));
    }
    // Falling back to the abbreviation gives every table a class name for the parent search below.
    table.Class = OptionalString(entry, "class").value_or(table.Abbr);
    table.Key = StringMember(entry, "key", table.Abbr);
    table.ServerAssignedKey = BoolMember(entry, "serverAssignedKey");
    table.Parent = OptionalString(entry, "parent");
    table.ParentColumn = OptionalString(entry, "parentColumn");
    const Json& columns = Member(entry, "columns", table.Abbr);
    if (!columns.is_array())
      throw Platform::FormatException(Platform::Format("\"columns\" of {0} is not an array.", table.Abbr));
    for (const Json& column : columns) {
      ColumnSchema parsed = ParseColumn(column, table.Abbr);
      for (const ColumnSchema& other : table.Columns) {
        // Compared by folded name: "parentID" and "ParentId" differ in JSON but would be the same
        // column, parentid, in the database.
        if (other.SqlName == parsed.SqlName) {
          throw Platform::FormatException(
              Platform::Format("The column {0}.{1} is listed twice.", table.Abbr, parsed.Name));
        }
      }
      table.Columns.push_back(std::move(parsed));
    }
    // RequestSql::Update parses the key as a 64-bit integer and binds it as bigint, and an
    // identity column must be of an integer type too. The pointer is used before the table is
    // moved into the schema.
    const ColumnSchema* key = table.FindColumn(table.Key);
    if (!key || key->IsArray ||
        !(key->Type == ColumnType::Int16 || key->Type == ColumnType::Int32 || key->Type == ColumnType::Int64)) {
      throw Platform::FormatException(
          Platform::Format("The key '{0}' of {1} is not an integer column.", table.Key, table.Abbr));
    }
    schema.tables_.push_back(std::move(table));
  }

  // Parents may be named by class or by abbreviation; keep the abbreviation.
  for (TableSchema& table : schema.tables_) {
    // This pass waits until all tables are read, so a child may be listed before its parent, and a
    // table may name itself. Without a parent, ParentColumn is left unchecked.
    if (!table.Parent) continue;
    const TableSchema* parent = nullptr;
    for (const TableSchema& other : schema.tables_) {
      if (other.Abbr == *table.Parent || other.Class == *table.Parent) parent = &other;
    }
    if (!parent) {
      throw Platform::FormatException(
          Platform::Format("The parent '{0}' of {1} is not in the schema.", *table.Parent, table.Abbr));
    }
    table.Parent = parent->Abbr;
    // The default must match the column's spelling exactly, since FindColumn is case-sensitive.
    if (!table.ParentColumn) table.ParentColumn = "parentID";
    if (!table.FindColumn(*table.ParentColumn)) {
      throw Platform::FormatException(
          Platform::Format("The parent column '{0}' of {1} is not a column.", *table.ParentColumn, table.Abbr));
    }
  }
  return schema;
}

// Rows are appended as they are checked, so a second call adds to the first, and an exception
// leaves the rows before the bad one in place. Columns a row omits are not reported.
void Schema::AddLookupRows(std::string_view jsonText) {
  Json root = Json::parse(jsonText, nullptr, false);
  if (root.is_discarded() || !root.is_object())
    throw Platform::FormatException("The lookup rows are not a JSON object.");
  for (const auto& [abbr, rows] : root.items()) {
    TableSchema* table = nullptr;
    // Searched by hand because FindTable returns a pointer to const, and rows are added here.
    for (TableSchema& t : tables_) {
      if (t.Abbr == abbr) table = &t;
    }
    if (!table) throw Platform::FormatException(Platform::Format("Lookup rows for the unknown table '{0}'.", abbr));
    if (!rows.is_array())
      throw Platform::FormatException(Platform::Format("The lookup rows of {0} are not a list.", abbr));
    for (const Json& row : rows) {
      if (!row.is_object())
        throw Platform::FormatException(Platform::Format("A lookup row of {0} is not an object.", abbr));
      for (const auto& [name, value] : row.items()) {
        if (!table->FindColumn(name)) {
          throw Platform::FormatException(Platform::Format("Lookup row of {0}: unknown column '{1}'.", abbr, name));
        }
        // Only null, booleans, numbers and texts pass; a JSON array or object is refused whatever
        // the column's type.
        if (value.is_structured()) {
          throw Platform::FormatException(
              Platform::Format("Lookup row of {0}: '{1}' is not a plain value.", abbr, name));
        }
      }
      // Kept as compact JSON text with members sorted by name: {"b": 1, "a": 2} is stored as
      // {"a":2,"b":1}.
      table->LookupRows.push_back(row.dump());
    }
  }
}

const TableSchema* Schema::FindTable(std::string_view abbr) const {
  for (const TableSchema& table : tables_) {
    if (table.Abbr == abbr) return &table;
  }
  return nullptr;
}

// The statements must run in the order given. Foreign keys come after all the tables, so neither
// the listing order nor tables that refer to each other matter.
std::vector<std::string> Schema::DdlStatements() const {
  std::vector<std::string> statements;
  for (const TableSchema& table : tables_) {
    std::string sql = "CREATE TABLE " + table.Quoted() + " (";
    bool first = true;
    for (const ColumnSchema& column : table.Columns) {
      sql += first ? "\n  " : ",\n  ";
      first = false;
      sql += column.Quoted() + " " + column.SqlType();
      // PRIMARY KEY already implies NOT NULL, so Nullable is ignored for the key. BY DEFAULT lets
      // an insert supply its own key value, which GENERATED ALWAYS would refuse.
      if (column.Name == table.Key) {
        sql += table.ServerAssignedKey ? " GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : " PRIMARY KEY";
      } else if (!column.Nullable) {
        sql += " NOT NULL";
      }
    }
    sql += "\n)";
    statements.push_back(std::move(sql));
  }
  for (const TableSchema& table : tables_) {
    if (!table.Parent) continue;
    // Parse has replaced the parent's name by its abbreviation, so this lookup succeeds. A child
    // "mb" gives ALTER TABLE "mb" ADD FOREIGN KEY ("parentid") REFERENCES "ma" ("rowid").
    const TableSchema& parent = *FindTable(*table.Parent);
    statements.push_back(Platform::Format("ALTER TABLE {0} ADD FOREIGN KEY ({1}) REFERENCES {2} ({3})", table.Quoted(),
                                          table.FindColumn(*table.ParentColumn)->Quoted(), parent.Quoted(),
                                          parent.KeyColumn().Quoted()));
  }
  // Sets element i (1-based) of an array. A NULL or empty array first gets one NULL element, so
  // that PostgreSQL fills the gap up to i with NULLs instead of giving the array a lower bound i.
  statements.push_back(Platform::Format(
      "CREATE FUNCTION {0}(a anycompatiblearray, i integer, v anycompatible) RETURNS anycompatiblearray\n"
      "LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $fn$\n"
      "BEGIN\n"
      "  IF coalesce(cardinality(a), 0) = 0 AND i > 1 THEN\n"
      "    a := array_append(coalesce(a, '{{}}'), NULL);\n"
      "  END IF;\n"
      "  a[i] := v;\n"
      "  RETURN a;\n"
      "END\n"
      "$fn$",
      SetElementFunction));
  return statements;
}

// One text for reading or for a script. It cannot be split back at semicolons, because the
// function body contains some; DdlStatements gives the statements singly.
std::string Schema::Ddl() const {
  std::string ddl;
  for (const std::string& statement : DdlStatements()) ddl += statement + ";\n\n";
  return ddl;
}

}  // namespace DevService

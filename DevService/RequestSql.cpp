/*
 * Builds the statement for each kind of request by one pattern: the body is parsed, tables and
 * columns are looked up in the schema, and SQL text is put together from the quoted names and the
 * client's own fragments. The Require helpers turn a failed lookup into BadRequest, so the
 * builders can use the references they return without checks. Those references, and the column
 * pointers left in Output, point into the Schema, which must outlive the RequestSql. Client
 * fragments are followed by a line break wherever more SQL comes after them.
 */
#include "DevService/RequestSql.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "Platform/Core/Format.h"

namespace DevService {
namespace {

using Json = nlohmann::json;

// Parsing runs with exceptions off, so malformed text, an empty body included, comes back as a
// discarded value and leaves here as BadRequest instead of the JSON library's own exception.
Json ParseBody(std::string_view body) {
  Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded()) throw BadRequest("Malformed JSON body.");
  return json;
}

// The match is exact, and Schema::Parse admits lower-case abbreviations only, so "MA" is refused
// where "ma" is found.
const TableSchema& RequireTable(const Schema& schema, std::string_view abbr) {
  const TableSchema* table = schema.FindTable(abbr);
  if (!table) throw BadRequest(Platform::Format("Unknown table '{0}'.", abbr));
  return *table;
}

// Matches the spelling of the schema, not the folded SQL name: with a column "parentID", the name
// "parentid" is refused.
const ColumnSchema& RequireColumn(const TableSchema& table, std::string_view name) {
  const ColumnSchema* column = table.FindColumn(name);
  if (!column) throw BadRequest(Platform::Format("Unknown column '{0}.{1}'.", table.Abbr, name));
  return *column;
}

// Accepts the whole text or nothing: "0", "42" and "-7" pass, while an empty text, "007", "+5",
// "12x" and a number too large for T give nullopt.
template <typename T>
std::optional<T> ParseInteger(std::string_view text) {
  T value{};
  if (text.empty() || (text.size() > 1 && text[0] == '0') || text[0] == '+') return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A condition text is empty or starts with the word WHERE; anything else (ORDER BY, UNION, a
// second FROM item) is not a condition.
void CheckWhereText(std::string_view where) {
  std::size_t start = where.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return;
  std::string_view rest = where.substr(start);
  // More than five characters are needed because rest[5] is read below; a bare "WHERE" is
  // therefore refused.
  bool isWhere = rest.size() > 5;
  // Setting bit 0x20 folds an ASCII capital to lower case ('W' 0x57 becomes 'w' 0x77), so any mix
  // of case passes.
  for (std::size_t i = 0; isWhere && i < 5; ++i) isWhere = (rest[i] | 0x20) == "where"[i];
  // The sixth character has to end the word: "WHERE(a = 1)" passes, "WHEREABOUTS" does not.
  if (!isWhere || !(rest[5] == ' ' || rest[5] == '\t' || rest[5] == '\r' || rest[5] == '\n' || rest[5] == '(')) {
    throw BadRequest("\"whereQuery\" is neither empty nor a WHERE text.");
  }
}

}  // namespace

// Names are qualified by table because a search may join tables that share column names. Arrays
// are tested first, since extract(epoch) takes a single interval; the seconds it yields are what
// DurationText in JsonValue.cpp reads.
std::string SelectExpression(const TableSchema& table, const ColumnSchema& column) {
  std::string qualified = table.Quoted() + "." + column.Quoted();
  if (column.IsArray) return "to_json(" + qualified + ")";
  if (column.Type == ColumnType::TimeSpan) return "extract(epoch from " + qualified + ")";
  return qualified;
}

// The client's tuple brings its own parentheses: "(7, 'x')" gives INSERT INTO "ma" VALUES (7,
// 'x'). No column list is written, so the values must follow the column order of the created
// table, which is that of the schema file.
RequestSql RequestSql::Insert(const Schema& schema, std::string_view abbr, std::string_view body) {
  const TableSchema& table = RequireTable(schema, abbr);
  Json json = ParseBody(body);
  if (!json.is_object()) throw BadRequest("The body is not a JSON object.");
  auto rowString = json.find("rowString");
  if (rowString == json.end() || !rowString->is_string() || rowString->get_ref<const std::string&>().empty()) {
    throw BadRequest("\"rowString\" is missing or not a text.");
  }
  // A missing "serial" means false, but an explicit null is refused, unlike the optional members
  // of a search.
  auto serial = json.find("serial");
  if (serial != json.end() && !serial->is_boolean()) throw BadRequest("\"serial\" is not a boolean.");

  RequestSql sql;
  sql.RequestKind = Kind::Insert;
  sql.AnswerKey = serial != json.end() && serial->get<bool>();
  // RETURNING on its own line: a "--" comment at the end of the tuple cannot hide it, and the
  // service checks that exactly one row came back.
  sql.Sql = "INSERT INTO " + table.Quoted() + " VALUES " + rowString->get<std::string>() + "\nRETURNING " +
            table.KeyColumn().Quoted();
  return sql;
}

RequestSql RequestSql::Update(const Schema& schema, std::string_view abbr, std::string_view key,
                              std::string_view body) {
  const TableSchema& table = RequireTable(schema, abbr);
  std::optional<std::int64_t> keyValue = ParseInteger<std::int64_t>(key);
  if (!keyValue) throw BadRequest(Platform::Format("Bad key '{0}'.", key));
  Json json = ParseBody(body);
  // An empty object would leave the SET list empty, which is not valid SQL.
  if (!json.is_object() || json.empty()) throw BadRequest("The body is not a JSON object of columns.");

  RequestSql sql;
  sql.RequestKind = Kind::Update;
  sql.Sql = "UPDATE " + table.Quoted() + " SET ";
  bool first = true;
  // The JSON library keeps object members sorted by name, so the SET list follows that order and
  // not the order of the body.
  for (const auto& [name, value] : json.items()) {
    // Each value is SQL literal text inside a JSON string: a number is sent as "5" and a null as
    // "NULL". A bare JSON 5 or null is refused.
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
      throw BadRequest(Platform::Format("The value of '{0}' is not a literal text.", name));
    }
    const std::string& literal = value.get_ref<const std::string&>();
    if (!first) sql.Sql += ", ";
    first = false;
    std::size_t bracket = name.find('[');
    if (bracket == std::string::npos) {
      sql.Sql += RequireColumn(table, name).Quoted() + " = " + literal;
      continue;
    }
    // One array element: "name[n]", n counted from 1.
    std::string_view columnName(name.data(), bracket);
    // For "slots[3]" the bracket is at 5, which leaves "slots" as the column and "3]" as the
    // index, then "3" once the suffix is cut. "slots[" fails the suffix test, and "slots[]" fails
    // later because an empty index is no integer.
    std::string_view index(name.data() + bracket + 1, name.size() - bracket - 1);
    if (!index.ends_with(']')) throw BadRequest(Platform::Format("Bad element name '{0}'.", name));
    index.remove_suffix(1);
    const ColumnSchema& column = RequireColumn(table, columnName);
    std::optional<std::int32_t> position = ParseInteger<std::int32_t>(index);
    if (!column.IsArray) throw BadRequest(Platform::Format("The column '{0}' is not an array.", columnName));
    if (!position || *position < 1) throw BadRequest(Platform::Format("Bad element name '{0}'.", name));
    // The column is assigned whole from the function that Schema::DdlStatements creates, so the
    // database needs that DDL loaded. Element 3 of a NULL array becomes {NULL,NULL,v}.
    sql.Sql += Platform::Format("{0} = {1}({0}, {2}, {3})", column.Quoted(), SetElementFunction, *position, literal);
  }
  // The key condition on its own line, bound as a parameter; the service checks that exactly
  // one row changed.
  sql.Sql += "\nWHERE " + table.KeyColumn().Quoted() + " = $1::bigint";
  sql.Params.emplace_back(std::to_string(*keyValue));
  return sql;
}

// The first entry of "tables" leads: a row search returns its rows and a count counts them, while
// the other tables only take part in the condition. With "columns", the joined rows are returned
// as they are.
RequestSql RequestSql::Search(const Schema& schema, std::string_view body, bool count) {
  Json json = ParseBody(body);
  if (!json.is_object()) throw BadRequest("The body is not a JSON object.");
  std::string where;
  if (auto it = json.find("whereQuery"); it != json.end() && !it->is_null()) {
    if (!it->is_string()) throw BadRequest("\"whereQuery\" is not a text.");
    where = it->get<std::string>();
  }
  CheckWhereText(where);

  auto tablesJson = json.find("tables");
  if (tablesJson == json.end() || !tablesJson->is_array() || tablesJson->empty()) {
    throw BadRequest("\"tables\" is missing or empty.");
  }
  std::vector<const TableSchema*> tables;
  for (const Json& abbr : *tablesJson) {
    if (!abbr.is_string()) throw BadRequest("An entry of \"tables\" is not a text.");
    const TableSchema& table = RequireTable(schema, abbr.get_ref<const std::string&>());
    // Tables enter FROM without aliases, so PostgreSQL would reject a repeated name. Comparing
    // addresses is enough, as FindTable returns the schema's own element.
    for (const TableSchema* other : tables) {
      if (other == &table) throw BadRequest(Platform::Format("The table '{0}' is listed twice.", table.Abbr));
    }
    tables.push_back(&table);
  }

  std::vector<std::pair<const TableSchema*, const ColumnSchema*>> columns;
  bool columnSearch = false;
  if (auto it = json.find("columns"); it != json.end() && !it->is_null()) {
    if (!it->is_array() || it->empty()) throw BadRequest("\"columns\" is not a list of columns.");
    if (count) throw BadRequest("A count takes no \"columns\".");
    columnSearch = true;
    for (const Json& entry : *it) {
      if (!entry.is_string()) throw BadRequest("An entry of \"columns\" is not a text.");
      const std::string& text = entry.get_ref<const std::string&>();
      // "ma.parentID" splits at 2 into "ma" and "parentID". Names in the schema hold no dots, so a
      // second dot ends up in the column part and fails the lookup.
      std::size_t dot = text.find('.');
      if (dot == std::string::npos) throw BadRequest(Platform::Format("Bad column '{0}'.", text));
      const TableSchema& table = RequireTable(schema, std::string_view(text).substr(0, dot));
      const ColumnSchema& column = RequireColumn(table, std::string_view(text).substr(dot + 1));
      // A column of an unlisted table would refer to a table absent from FROM.
      bool listed = false;
      for (const TableSchema* t : tables) listed = listed || t == &table;
      if (!listed) throw BadRequest(Platform::Format("The column '{0}' is of a table not in \"tables\".", text));
      columns.emplace_back(&table, &column);
    }
  }

  // The condition is later appended without a space; the closing quote of the last table name
  // already ends that token, so "ma"WHERE still reads as two.
  std::string from;
  for (const TableSchema* table : tables) from += (from.empty() ? "" : ", ") + table->Quoted();
  const TableSchema& first = *tables.front();
  std::string firstKey = first.Quoted() + "." + first.KeyColumn().Quoted();

  RequestSql sql;
  sql.ReadOnly = true;
  if (count) {
    sql.RequestKind = Kind::Count;
    // Over several tables a first-table row may meet many rows of the others: count it once.
    sql.Sql = (tables.size() == 1 ? std::string("SELECT count(*)") : "SELECT count(DISTINCT " + firstKey + ")") +
              " FROM " + from + where;
    return sql;
  }

  std::string select;
  if (columnSearch) {
    sql.RequestKind = Kind::Columns;
    for (const auto& [table, column] : columns) {
      select += (select.empty() ? "" : ", ") + SelectExpression(*table, *column);
      // Pushed in step with the select list, so Output[i] describes result column i.
      sql.Output.push_back({column->Name, column});
    }
    sql.Sql = "SELECT " + select + " FROM " + from + where;
    return sql;
  }

  sql.RequestKind = Kind::Rows;
  for (const ColumnSchema& column : first.Columns) {
    select += (select.empty() ? "" : ", ") + SelectExpression(first, column);
    sql.Output.push_back({column.Name, &column});
  }
  // ORDER BY and the closing parenthesis start new lines so that a "--" comment ending the
  // condition cannot swallow them. With several tables the condition sits in the subquery, where
  // every listed table is visible.
  if (tables.size() == 1) {
    sql.Sql = "SELECT " + select + " FROM " + from + where + "\nORDER BY " + firstKey;
  } else {
    // Each row of the first table once, however many rows of the others it meets.
    sql.Sql = "SELECT " + select + " FROM " + first.Quoted() + " WHERE " + firstKey + " IN (SELECT " + firstKey +
              " FROM " + from + where + "\n)\nORDER BY " + firstKey;
  }
  return sql;
}

}  // namespace DevService

// The table generator: reads schema.json and writes, for every table, the plain shape of its
// class as a base class (<Class>Base.h/.cpp), plus the list of all tables (AllTables.h) and the
// table registry (TableRegistry.cpp).
//
//   KelvoraTableGenerator <schema.json> <output folder>
//
// The build runs it; its output lives in the build tree only. A file whose text did not change
// is not rewritten, so an unchanged table does not recompile. Any fact of the schema that the
// generator does not understand stops it with a message naming the table and the column.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr const char* kGeneratedMark =
    "// Generated from Kelvora.Client/Tables/schema.json by the table generator. Do not edit.\n";

struct Column {
  std::string name;
  std::string type;  // int16 … text, flags, or an array type ending in "[]"
  bool nullable = false;
  std::string kind;  // ChangedEventType member, empty for none
  std::string access;
  std::string tuple;
  bool key = false;
  json defaultValue;
  std::string enumName;
  std::string elementType;

  [[nodiscard]] bool IsArray() const { return type.size() > 2 && type.ends_with("[]"); }
  [[nodiscard]] bool IsStatusEnum() const { return enumName == "DbStatusMaster.Keys" && !key && !IsArray(); }
  [[nodiscard]] bool HasDescriptor() const { return !kind.empty() && access != "get" && access != "none"; }
  [[nodiscard]] bool HasSetter() const {
    return access == "set" || access == "counter" || access == "pid" || access == "handle";
  }
};

// A parent's list of children: its accessor, the child table, and the parent's columns that
// count its rows, name its permission set and (optionally) order them.
struct ChildList {
  std::string property;
  std::string child;
  std::string countColumn;
  std::string pidColumn;
  std::string orderColumn;
};

// A keyed index over one of the parent's lists: its accessor, key type, and the child column
// that gives the key.
struct ChildIndex {
  std::string property;
  std::string keyType;
  std::string child;
  std::string list;
  std::string keyColumn;
};

struct Table {
  std::string cls;
  std::string abbr;
  std::string base;
  std::string key;
  std::string keyType;
  bool serial = false;
  std::string parent;
  std::optional<std::int64_t> featureID;
  bool dated = false;
  std::vector<std::string> interfaces;
  std::string tuple;
  std::vector<Column> columns;
  std::vector<ChildList> lists;
  std::vector<ChildIndex> indexes;
  // The hand-written class wires more once the lists are built (InitializeDbLists).
  bool initializeDbLists = false;

  [[nodiscard]] bool Implements(const std::string& name) const {
    for (const auto& i : interfaces) {
      if (i == name) return true;
    }
    return false;
  }
  [[nodiscard]] const Column& KeyColumn() const { return columns.front(); }
  [[nodiscard]] const Column* Find(const std::string& name) const {
    for (const auto& c : columns) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }
};

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

std::string Upper(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::string StringOr(const json& j, const char* member) {
  const auto& v = j.at(member);
  return v.is_null() ? std::string() : v.get<std::string>();
}

std::vector<Table> ReadSchema(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot open " + path.string());
  const json schema = json::parse(in);
  std::vector<Table> tables;
  for (const auto& t : schema.at("tables")) {
    Table table;
    table.cls = t.at("class").get<std::string>();
    table.abbr = t.at("abbr").get<std::string>();
    table.base = t.at("base").get<std::string>();
    table.key = t.at("key").get<std::string>();
    table.keyType = t.at("keyType").get<std::string>();
    table.serial = t.at("serverAssignedKey").get<bool>();
    table.parent = StringOr(t, "parent");
    if (!t.at("tableFeatureID").is_null()) table.featureID = t.at("tableFeatureID").get<std::int64_t>();
    table.dated = t.at("dated").get<bool>();
    table.interfaces = t.at("interfaces").get<std::vector<std::string>>();
    table.tuple = t.at("tuple").get<std::string>();
    for (const auto& c : t.at("columns")) {
      Column col;
      col.name = c.at("name").get<std::string>();
      col.type = c.at("type").get<std::string>();
      col.nullable = c.at("nullable").get<bool>();
      col.kind = StringOr(c, "kind");
      col.access = c.at("access").get<std::string>();
      col.tuple = c.at("tuple").get<std::string>();
      col.key = c.at("key").get<bool>();
      col.defaultValue = c.at("default");
      col.enumName = StringOr(c, "enum");
      col.elementType = StringOr(c, "elementType");
      table.columns.push_back(std::move(col));
    }
    for (const auto& l : t.at("lists")) {
      table.lists.push_back(ChildList{l.at("property").get<std::string>(), l.at("child").get<std::string>(),
                                      l.at("countColumn").get<std::string>(), l.at("pidColumn").get<std::string>(),
                                      StringOr(l, "orderColumn")});
    }
    for (const auto& i : t.at("indexes")) {
      table.indexes.push_back(ChildIndex{i.at("property").get<std::string>(), i.at("keyType").get<std::string>(),
                                         i.at("child").get<std::string>(), i.at("list").get<std::string>(),
                                         i.at("keyColumn").get<std::string>()});
    }
    table.initializeDbLists = t.at("initializeDbLists").get<bool>();
    if (table.columns.empty() || !table.columns.front().key || table.columns.front().name != table.key) {
      Fail(table.cls + ": the key column must come first");
    }
    if (table.serial != (table.base == "DbRowSerial")) Fail(table.cls + ": serverAssignedKey and base disagree");
    if (!table.Find("status")) Fail(table.cls + ": no status column");
    if (table.dated != (table.Find("lastUpdated") != nullptr)) Fail(table.cls + ": dated and lastUpdated disagree");
    tables.push_back(std::move(table));
  }
  return tables;
}

// --- C++ types ---

std::string ScalarType(const std::string& type, const std::string& where) {
  static const std::map<std::string, std::string> types = {{"int16", "std::int16_t"},
                                                           {"int32", "std::int32_t"},
                                                           {"int64", "std::int64_t"},
                                                           {"bool", "bool"},
                                                           {"float", "float"},
                                                           {"datetime", "Platform::DateTime"},
                                                           {"timespan", "Platform::TimeSpan"},
                                                           {"flags", "PermissionsFlags"},
                                                           {"text", "std::string"}};
  auto it = types.find(type);
  if (it == types.end()) Fail(where + ": unknown type " + type);
  return it->second;
}

std::string ElementType(const Column& c, const std::string& where) {
  if (c.elementType == "DbProjectTasks.ActionItem") return "ActionItem";
  if (c.elementType == "text") return "std::optional<std::string>";
  return ScalarType(c.elementType, where);
}

// The field type of a column.
std::string FieldType(const Column& c, const std::string& where) {
  if (c.IsArray()) return "std::shared_ptr<RegistrableList<" + ElementType(c, where) + ">>";
  const std::string scalar = ScalarType(c.type, where);
  if (c.type == "text" || c.nullable) return "std::optional<" + scalar + ">";
  return scalar;
}

// The type a property reads and writes: the field's, or DbStatusMasterKeys for a status column.
std::string PropertyType(const Column& c, const std::string& where) {
  if (c.IsStatusEnum()) {
    if (c.type != "int16" || c.nullable) Fail(where + ": a status column must be a non-nullable int16");
    return "DbStatusMasterKeys";
  }
  return FieldType(c, where);
}

// The alignment of a column's field in bytes (8 for text, lists, 64-bit numbers and times).
std::size_t FieldAlignment(const Column& c) {
  if (c.IsArray()) return 8;
  if (c.type == "int32" || c.type == "float") return 4;
  if (c.type == "int16") return 2;
  if (c.type == "bool" || c.type == "flags") return 1;
  return 8;
}

// A table's columns in the order their fields are declared: by alignment, widest first, each
// group in server order. Every other list of columns (descriptors, JSON, tuple) keeps server order.
std::vector<const Column*> ColumnsByAlignment(const Table& t) {
  std::vector<const Column*> columns;
  for (const auto& c : t.columns) columns.push_back(&c);
  std::stable_sort(columns.begin(), columns.end(),
                   [](const Column* a, const Column* b) { return FieldAlignment(*a) > FieldAlignment(*b); });
  return columns;
}

bool PassByReference(const std::string& type) {
  return type.starts_with("std::optional<std::string") || type.starts_with("std::shared_ptr");
}

std::string Initializer(const Column& c) {
  if (c.IsArray() || c.type == "text" || c.nullable) return "";
  if (c.type == "bool") return " = false";
  if (c.type == "datetime" || c.type == "timespan") return "";
  if (c.type == "flags") return " = PermissionsFlags::None";
  return " = 0";
}

// The literal expression of a column in the VALUES tuple.
std::string Encoder(const Column& c, const std::string& where) {
  const std::string f = c.IsArray() ? "ColumnSupport::Items(" + c.name + ")" : c.name;
  const std::string& e = c.tuple;
  if (e == "decimal" || e == "bool" || e == "ToSqlString") return "Utilities::ToSqlString(" + f + ")";
  if (e == "ToStringOrNull") return "Utilities::ToStringOrNull(" + f + ")";
  if (e == "ToSqlStringOrNull") return "Utilities::ToSqlStringOrNull(" + f + ")";
  if (e == "ToSafeSqlString") return "Utilities::ToSafeSqlString(" + f + ")";
  if (e == "ToSafeSqlStringOrNull") return "Utilities::ToSafeSqlStringOrNull(" + f + ")";
  Fail(where + ": unknown encoder " + e);
}

// Checks that the encoder is the one the type and nullability call for.
void CheckEncoder(const Column& c, const std::string& where) {
  std::string expected;
  if (c.key && c.tuple == "DEFAULT") return;
  if (c.IsArray()) {
    const bool text = c.type == "text[]";
    expected = text ? (c.nullable ? "ToSafeSqlStringOrNull" : "ToSafeSqlString")
                    : (c.nullable ? "ToSqlStringOrNull" : "ToSqlString");
  } else if (c.type == "text") {
    expected = c.nullable ? "ToSafeSqlStringOrNull" : "ToSafeSqlString";
  } else if (c.type == "datetime" || c.type == "timespan" || c.type == "flags") {
    expected = c.nullable ? "ToSqlStringOrNull" : "ToSqlString";
  } else if (c.nullable) {
    expected = "ToStringOrNull";
  } else {
    expected = c.type == "bool" ? "bool" : "decimal";
  }
  if (c.tuple != expected) Fail(where + ": encoder " + c.tuple + " does not fit the type, expected " + expected);
}

// --- writing ---

class Writer {
 public:
  Writer& operator<<(const std::string& s) {
    out_ << s;
    return *this;
  }
  [[nodiscard]] std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

std::string Descriptor(const Column& c) {
  return "ColumnInfo(std::string(Abbr), \"" + c.name + "\", ChangedEventType::" + c.kind + ")";
}

// Whether the column's descriptor is the dated row's instance LastUpdatedColumn() instead of a
// static one (C++ cannot have both under one name).
bool IsDatedStamp(const Table& t, const Column& c) { return t.dated && c.name == "lastUpdated"; }

std::set<std::string> OverriddenProperties(const Table& t) {
  std::set<std::string> names;
  if (t.Implements("IDbNamed") || t.Implements("IDbNamedDescribed")) names.insert("Name");
  if (t.Implements("IDbSphereAssociated")) names.insert("SphereList");
  if (t.Implements("IDescribed")) {
    names.insert("ShortDesc");
    names.insert("SetShortDesc");
    names.insert("LongDesc");
    names.insert("SetLongDesc");
  }
  return names;
}

std::string KeyCppType(const Table& t) { return ScalarType(t.keyType, t.cls); }

const Table* FindTable(const std::vector<Table>& all, const std::string& cls) {
  for (const auto& t : all) {
    if (t.cls == cls) return &t;
  }
  return nullptr;
}

// The parent's list that holds rows of the child table `t`, or null.
const ChildList* ListOfChild(const Table& t, const std::vector<Table>& all) {
  if (t.parent.empty()) return nullptr;
  const Table* parent = FindTable(all, t.parent);
  if (!parent) return nullptr;
  for (const auto& l : parent->lists) {
    if (l.child == t.cls) return &l;
  }
  return nullptr;
}

// The index of a list of `t` by its property; stops when there is none.
std::size_t ListIndexOf(const Table& t, const std::string& property, const std::string& where) {
  for (std::size_t i = 0; i < t.lists.size(); ++i) {
    if (t.lists[i].property == property) return i;
  }
  Fail(where + ": no list " + property);
}

// A parent's list and index accessors and its IDbParent part (declarations, in the public part).
void GenerateParentDeclarations(Writer& w, const Table& t) {
  w << "\n  // The child lists, null before CreateDbLists. CreateDbLists only records the client: the lists\n"
       "  // and indexes are built together when one of them is first asked for.\n";
  w << "  [[nodiscard]] bool DbListsCreated() const override;\n";
  w << "  // A second call throws InvalidOperationException \"CreateDbLists cannot be called more than once\n"
       "  // on the same object.\" and changes nothing.\n";
  w << "  void CreateDbLists(KelvoraClient& client) override;\n";
  w << "  // A new array of the lists in schema order (";
  for (std::size_t i = 0; i < t.lists.size(); ++i) w << (i ? ", " : "") + t.lists[i].property;
  w << "); empty before CreateDbLists.\n";
  w << "  [[nodiscard]] std::vector<std::shared_ptr<IDbList>> GetDbLists() const override;\n";
  w << "  [[nodiscard]] std::vector<std::shared_ptr<IDbList>> BuiltDbLists() const override;\n";
  w << "  void RegisterDbLists(bool onInsert) override;\n";
  // Templates on the child class, so this header needs no child header (a child's header may
  // need this one).
  for (std::size_t i = 0; i < t.lists.size(); ++i) {
    const auto& l = t.lists[i];
    w << "  template <typename T = " + l.child + ">\n  requires std::same_as<T, " + l.child + ">\n";
    w << "  [[nodiscard]] std::shared_ptr<DbList<T>> " + l.property + "() const {\n";
    w << "    return std::static_pointer_cast<DbList<T>>(DbListAt(" + std::to_string(i) + "));\n  }\n";
  }
  for (std::size_t i = 0; i < t.indexes.size(); ++i) {
    const auto& x = t.indexes[i];
    const std::string type = "DbListIndex<" + ScalarType(x.keyType, t.cls + "." + x.property) + ", T>";
    w << "  // " + x.list + " keyed by " + x.keyColumn + ".\n";
    w << "  template <typename T = " + x.child + ">\n  requires std::same_as<T, " + x.child + ">\n";
    w << "  [[nodiscard]] std::shared_ptr<" + type + "> " + x.property + "() const {\n";
    w << "    return std::static_pointer_cast<" + type + ">(DbIndexAt(" + std::to_string(i) + "));\n  }\n";
  }
}

void GenerateParentProtected(Writer& w, const Table& t) {
  w << "  // The client the lists are built on; null before CreateDbLists.\n";
  w << "  [[nodiscard]] const KelvoraClient::Handle* DbListsClient() const noexcept { return dbListSet_.Client(); }\n";
  if (t.initializeDbLists) {
    w << "  // The hand-written rest of building the lists: runs once, right after they are built, under\n"
         "  // the build's lock (the accessors answer on this thread).\n";
    w << "  virtual void InitializeDbLists() = 0;\n";
  }
}

void GenerateParentPrivate(Writer& w, const Table& t) {
  w << "  // The list (index) objects behind the typed accessors; built once, then only read.\n";
  w << "  [[nodiscard]] std::shared_ptr<void> DbListAt(std::size_t index) const;\n";
  if (!t.indexes.empty()) w << "  [[nodiscard]] std::shared_ptr<void> DbIndexAt(std::size_t index) const;\n";
  w << "  void BuildDbLists(const KelvoraClient::Handle& client, bool live);\n";
  w << "  [[nodiscard]] std::vector<std::shared_ptr<IDbList>> ListsInOrder() const;\n";
  w << "  DbListSet dbListSet_;\n";
  // The list and index objects, indexes after the lists; allocated by the build, so a row whose
  // lists are never asked for holds one null pointer instead of a slot per list.
  w << "  std::unique_ptr<std::array<std::shared_ptr<void>, " + std::to_string(t.lists.size() + t.indexes.size()) +
           ">> dbSlots_;\n";
}

void GenerateParentSource(Writer& w, const Table& t) {
  const std::string base = t.cls + "Base";
  w << "\nbool " + base + "::DbListsCreated() const { return dbListSet_.Created(); }\n";
  w << "\nvoid " + base + "::CreateDbLists(KelvoraClient& client) { dbListSet_.Create(client); }\n";
  w << "\nstd::shared_ptr<void> " + base + "::DbListAt(std::size_t index) const {\n";
  w << "  const bool built = dbListSet_.Ensure([this](const KelvoraClient::Handle& client, bool live) {\n";
  w << "    const_cast<" + base + "&>(*this).BuildDbLists(client, live);\n  });\n";
  w << "  return built ? (*dbSlots_)[index] : nullptr;\n}\n";
  if (!t.indexes.empty()) {
    w << "\nstd::shared_ptr<void> " + base + "::DbIndexAt(std::size_t index) const {\n";
    w << "  return DbListAt(0) ? (*dbSlots_)[" + std::to_string(t.lists.size()) + " + index] : nullptr;\n}\n";
  }
  w << "\nvoid " + base + "::BuildDbLists(const KelvoraClient::Handle& client, bool live) {\n";
  w << "  using P = " + base + ";\n";
  w << "  const auto self = std::static_pointer_cast<P>(shared_from_this());\n";
  w << "  if (!dbSlots_) dbSlots_ = std::make_unique<decltype(dbSlots_)::element_type>();\n";
  w << "  auto& slots = *dbSlots_;\n";
  for (std::size_t i = 0; i < t.lists.size(); ++i) {
    const auto& l = t.lists[i];
    const std::string count = Upper(l.countColumn);
    const std::string pid = Upper(l.pidColumn);
    w << "  slots[" + std::to_string(i) + "] = DbList<" + l.child + ">::Make<P>(\n";
    w << "      client, self, " + count + "Column(), &P::" + count + ", &P::Set" + count + ", &P::" + pid +
             ", &P::Set" + pid + (l.orderColumn.empty() ? std::string() : ", " + l.orderColumn) + ");\n";
  }
  for (std::size_t i = 0; i < t.indexes.size(); ++i) {
    const auto& x = t.indexes[i];
    const std::size_t list = ListIndexOf(t, x.list, t.cls + "." + x.property);
    const std::string keyType = ScalarType(x.keyType, t.cls + "." + x.property);
    w << "  slots[" + std::to_string(t.lists.size() + i) + "] = DbListIndex<" + keyType + ", " + x.child +
             ">::Create(\n";
    w << "      std::static_pointer_cast<DbList<" + x.child + ">>(slots[" + std::to_string(list) + "]),\n";
    w << "      [](const " + x.child + "& row) { return row." + Upper(x.keyColumn) + "(); });\n";
  }
  if (t.initializeDbLists) w << "  InitializeDbLists();\n";
  w << "  // Registered before they were built: live as they are.\n";
  w << "  if (live) {\n    for (const auto& list : ListsInOrder()) list->Register(false);\n  }\n}\n";
  w << "\nstd::vector<std::shared_ptr<IDbList>> " + base + "::ListsInOrder() const {\n  return {";
  for (std::size_t i = 0; i < t.lists.size(); ++i) {
    w << (i ? ",\n          " : "") + std::string("std::static_pointer_cast<DbList<") + t.lists[i].child +
             ">>((*dbSlots_)[" + std::to_string(i) + "])";
  }
  w << "};\n}\n";
  w << "\nstd::vector<std::shared_ptr<IDbList>> " + base + "::GetDbLists() const {\n";
  w << "  if (!DbListAt(0)) return {};\n  return ListsInOrder();\n}\n";
  // A class that builds lists of its own (its own CreateDbLists and GetDbLists) never creates
  // this set: it is served by IDbParent's forms over its GetDbLists.
  w << "\nstd::vector<std::shared_ptr<IDbList>> " + base + "::BuiltDbLists() const {\n";
  w << "  if (!dbListSet_.Created()) return IDbParent::BuiltDbLists();  // lists of a derived class's own\n";
  w << "  if (!dbListSet_.Built()) return {};\n  return ListsInOrder();\n}\n";
  w << "\nvoid " + base + "::RegisterDbLists(bool onInsert) {\n";
  w << "  if (!dbListSet_.Created()) {\n    IDbParent::RegisterDbLists(onInsert);  // lists of a derived class's own\n"
       "    return;\n  }\n";
  w << "  // Not under the set's lock: registering raises the lists' events.\n";
  w << "  if (!dbListSet_.MarkRegistered()) return;\n";
  w << "  for (const auto& list : ListsInOrder()) list->Register(onInsert);\n}\n";
}

std::string GenerateHeader(const Table& t, const std::vector<Table>& all) {
  Writer w;
  const std::string base = t.cls + "Base";
  const auto overridden = OverriddenProperties(t);
  const bool named = overridden.count("Name") > 0;
  const bool described = overridden.count("ShortDesc") > 0;
  const bool sphereAssociated = overridden.count("SphereList") > 0;
  const bool child = !t.parent.empty();
  const bool parent = !t.lists.empty();
  const ChildList* inList = ListOfChild(t, all);
  const bool hasArrays = [&] {
    for (const auto& c : t.columns) {
      if (c.IsArray()) return true;
    }
    return false;
  }();

  w << kGeneratedMark;
  w << "// The plain shape of " + t.cls + " (table \"" + t.abbr +
           "\"): column fields, properties, descriptors, tuple and JSON.\n";
  w << "#pragma once\n\n";
  if (parent) w << "#include <array>\n#include <concepts>\n#include <cstddef>\n";
  w << "#include <cstdint>\n#include <memory>\n#include <optional>\n#include <string>\n#include <string_view>\n";
  if (inList) w << "#include <typeindex>\n";
  if (hasArrays || parent) w << "#include <vector>\n";
  w << "\n#include <nlohmann/json_fwd.hpp>\n\n";
  w << "#include \"Kelvora.Client/ColumnInfo.h\"\n";
  w << "#include \"Kelvora.Client/" + t.base + ".h\"\n";
  w << "#include \"Kelvora.Client/DbStatusMasterKeys.h\"\n";
  w << "#include \"Kelvora.Client/JsonConverters/WireJson.h\"\n";
  w << "#include \"Kelvora.Client/PermissionsFlags.h\"\n";
  if (t.dated) w << "#include \"Kelvora.Client/IDbDated.h\"\n";
  if (named) w << "#include \"Kelvora.Client/IDbNamed.h\"\n";
  if (t.Implements("IDbNamedDescribed")) w << "#include \"Kelvora.Client/IDbNamedDescribed.h\"\n";
  if (described) w << "#include \"Kelvora.Client/IDescribed.h\"\n";
  if (sphereAssociated) w << "#include \"Kelvora.Client/IDbSphereAssociated.h\"\n";
  if (hasArrays) w << "#include \"Kelvora.Client/RegistrableList.h\"\n";
  if (!t.serial) w << "#include \"Kelvora.Client/IDbRow.h\"\n";
  if (inList) w << "#include \"Kelvora.Client/IDbChild.h\"\n";
  if (parent) {
    w << "#include \"Kelvora.Client/DbList.h\"\n";
    if (!t.indexes.empty()) w << "#include \"Kelvora.Client/DbListIndex.h\"\n";
    w << "#include \"Kelvora.Client/DbListSet.h\"\n";
    w << "#include \"Kelvora.Client/IDbParent.h\"\n";
  }
  for (const auto& c : t.columns) {
    if (c.elementType == "DbProjectTasks.ActionItem") w << "#include \"Kelvora.Client/Tables/ActionItem.h\"\n";
  }
  w << "#include \"Platform/Core/DateTime.h\"\n#include \"Platform/Core/TimeSpan.h\"\n\n";
  w << "namespace Kelvora::Client {\nclass Condition;\nclass IDbParent;\n}  // namespace Kelvora::Client\n\n";
  w << "namespace Kelvora::Client::Tables {\n\n";
  if (child) w << "class " + t.parent + ";\n";
  for (const auto& l : t.lists) w << "class " + l.child + ";\n";
  if (child || parent) w << "\n";

  // Bases.
  w << "class " + base + " : public " + t.base;
  if (!t.serial) w << ", public virtual IDbRowOf<" + KeyCppType(t) + ">";
  if (t.dated) w << ", public virtual IDbDated";
  if (t.Implements("IDbNamedDescribed")) {
    w << ", public virtual IDbNamedDescribed";
  } else if (named) {
    w << ", public virtual IDbNamed";
  }
  if (described) w << ", public virtual IDescribed";
  if (sphereAssociated) w << ", public virtual IDbSphereAssociated";
  if (inList) w << ", public virtual IDbChildOf<" + t.parent + ">";
  if (parent) w << ", public virtual IDbParent";
  w << " {\n public:\n";

  w << "  static constexpr std::string_view Abbr = \"" + t.abbr + "\";\n";
  w << "  static constexpr std::optional<std::int64_t> TableFeatureID = " +
           (t.featureID ? std::to_string(*t.featureID) : std::string("std::nullopt")) + ";\n";
  if (child) w << "  using Parent = " + t.parent + ";\n";
  w << "\n";

  w << "  // Column descriptors.\n";
  for (const auto& c : t.columns) {
    if (!c.HasDescriptor() || IsDatedStamp(t, c)) continue;
    w << "  [[nodiscard]] static ColumnInfo " + Upper(c.name) + "Column();\n";
  }
  if (child) {
    w << "\n  // This table's parentID equal to the parent table's key column.\n";
    w << "  [[nodiscard]] static std::shared_ptr<Condition> GetParentCondition();\n";
    w << "  // This table's parentID equal to the given parent key.\n";
    w << "  [[nodiscard]] static std::shared_ptr<Condition> GetParentCondition(std::int64_t parentID);\n";
  }

  w << "\n  // Row base.\n";
  const Column& key = t.KeyColumn();
  const std::string keyType = KeyCppType(t);
  if (t.serial) {
    w << "  [[nodiscard]] std::int64_t ID() const override { return " + key.name + "; }\n";
    w << "  void SetID(std::int64_t value) override { " + key.name + " = value; }\n";
  } else {
    w << "  [[nodiscard]] std::int64_t PKey() const override { return " + key.name + "; }\n";
    w << "  [[nodiscard]] " + keyType + " RowID() const override { return " + key.name + "; }\n";
    if (key.name != "rowID") {
      w << "  [[nodiscard]] " + keyType + " " + Upper(key.name) + "() const { return " + key.name + "; }\n";
    }
    w << "  // Stores the key without an event.\n";
    w << "  void Set" + Upper(key.name) + "(" + keyType + " value) { " + key.name + " = value; }\n";
  }
  w << "  [[nodiscard]] DbStatusMasterKeys Status() const override { return static_cast<DbStatusMasterKeys>(status); "
       "}\n";
  w << "  void SetStatus(DbStatusMasterKeys value) override;\n";
  w << "  [[nodiscard]] ColumnInfo PKeyColumn() const override { return " + Upper(key.name) + "Column(); }\n";
  w << "  [[nodiscard]] ColumnInfo RowStatusColumn() const override { return StatusColumn(); }\n";
  w << "  [[nodiscard]] std::string_view TableAbbr() const override { return Abbr; }\n";
  w << "  [[nodiscard]] std::string ToRowString() const override;\n";
  if (t.dated) {
    w << "\n  // Dated row: the stamp is stored without an event, under the rows' time lock (it is stamped\n"
         "  // and read on several threads).\n";
    w << "  [[nodiscard]] Platform::DateTime LastUpdated() const override {\n"
         "    auto lock = TimesLock();\n    return lastUpdated;\n  }\n";
    w << "  void SetLastUpdated(Platform::DateTime value) {\n"
         "    auto lock = TimesLock();\n    lastUpdated = value;\n  }\n";
    w << "  [[nodiscard]] ColumnInfo LastUpdatedColumn() const override;\n";
    w << "  void Updated() override {\n"
         "    auto lock = TimesLock();\n    lastUpdated = Platform::DateTime::Now();\n  }\n";
  }

  w << "\n  // Column properties.\n";
  for (const auto& c : t.columns) {
    if (c.key || c.name == "status" || IsDatedStamp(t, c)) continue;
    if (c.access == "none" || c.access == "descriptor") continue;
    const std::string where = t.cls + "." + c.name;
    const std::string prop = Upper(c.name);
    const std::string type = PropertyType(c, where);
    const bool byRef = PassByReference(type);
    const std::string over = overridden.count(prop) ? " override" : "";
    if (c.IsStatusEnum()) {
      w << "  [[nodiscard]] " + type + " " + prop + "() const { return static_cast<DbStatusMasterKeys>(" + c.name +
               "); }\n";
    } else if (byRef) {
      w << "  [[nodiscard]] const " + type + "& " + prop + "() const" + over + " { return " + c.name + "; }\n";
    } else {
      w << "  [[nodiscard]] " + type + " " + prop + "() const" + over + " { return " + c.name + "; }\n";
    }
    if (c.access == "list") {
      w << "  // Stores the list only: no event, no wiring.\n";
      w << "  void Set" + prop + "(" + type + " value) { " + c.name + " = std::move(value); }\n";
    } else if (c.HasSetter()) {
      const std::string setOver = overridden.count("Set" + prop) ? " override" : "";
      w << "  void Set" + prop + "(" + type + " value)" + setOver + ";\n";
    } else if (c.access != "get") {
      Fail(where + ": unknown access " + c.access);
    }
  }
  if (child) {
    w << "\n  // Attaches the parent row (null detaches). Throws ArgumentException \"The given parent's rowID does "
         "not\n"
         "  // match ParentID.\" for \"value\" when its key differs, std::bad_cast when it is of another table.\n";
    w << "  void SetDbParent(const std::shared_ptr<IDbParent>& value);\n";
    w << "  // The attached parent row, or null.\n";
    w << "  [[nodiscard]] std::shared_ptr<" + t.parent + "> DbParent() const { return dbParent_.lock(); }\n";
  }
  if (inList) {
    w << "  // The parent's " + inList->property + ", or null while no parent is attached.\n";
    w << "  [[nodiscard]] std::shared_ptr<IDbList> ParentList() const override;\n";
    w << "  // The permission-set search: " +
             std::string(t.Find("permissionsID") ? "the row's own set when pid is -1, then " : "") + "the parent's " +
             inList->property + " (its\n  // " + inList->pidColumn +
             " set while the list is not built), then the parent.\n";
    w << "  [[nodiscard]] std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, "
         "std::int64_t& pid,\n                                                                    bool fromDbList) "
         "override;\n";
  }

  if (parent) GenerateParentDeclarations(w, t);

  w << "\n  // JSON keyed by the column names: reading fills the columns present (others keep their values,\n"
       "  // unknown members are skipped); writing gives every column.\n";
  w << "  void ReadJson(const nlohmann::json& json);\n";
  w << "  void WriteJson(nlohmann::json& json) const;\n";
  w << "\n  // Straight from and into JSON text (WireJson.h): the member names, one column read by its\n"
       "  // index, columns of another row of this table copied without events (lists refilled in\n"
       "  // place), and the row's JSON text, the same text as WriteJson's dump.\n";
  w << "  [[nodiscard]] static const JsonConverters::WireLayout& WireColumns();\n";
  w << "  void ReadWireColumn(std::size_t index, JsonConverters::WireValue& value);\n";
  w << "  void CopyColumns(const " + base + "& from, const JsonConverters::ColumnMask& columns);\n";
  w << "  // `asNull`: columns written as null (secrets left out of a saved form).\n";
  w << "  void WriteText(std::string& out, const JsonConverters::ColumnMask& asNull = {}) const;\n";

  w << "\n protected:\n";
  w << "  explicit " + base + "(Passkey) {}\n";
  w << "  void SetDefaults() override;\n";
  if (hasArrays)
    w << "  // Creates the missing array-column lists and wires them, in column order.\n  void Initialize() "
         "override;\n";
  if (parent) GenerateParentProtected(w, t);
  w << "\n  // Server columns, the widest-aligned first (server order among equals): no padding between them.\n";
  for (const Column* c : ColumnsByAlignment(t)) {
    w << "  " + FieldType(*c, t.cls + "." + c->name) + " " + c->name + Initializer(*c) + ";\n";
  }
  if (child || parent) w << "\n private:\n";
  if (child) w << "  std::weak_ptr<" + t.parent + "> dbParent_;\n";
  if (parent) GenerateParentPrivate(w, t);
  w << "};\n\n}  // namespace Kelvora::Client::Tables\n";
  return w.Text();
}

std::string DefaultExpression(const Column& c, const std::string& where) {
  const json& d = c.defaultValue;
  if (d.is_string()) {
    const auto s = d.get<std::string>();
    if (s.empty() && c.type == "text") return "std::string()";
    if (s == "now" && c.type == "datetime") return "Platform::DateTime::Now()";
    Fail(where + ": unknown default " + s);
  }
  if (d.is_number_integer() && (c.type == "int16" || c.type == "int32" || c.type == "int64")) {
    return std::to_string(d.get<std::int64_t>());
  }
  Fail(where + ": unknown default " + d.dump());
}

// The column indexes in byte order of the column names (the order of the JSON library's objects).
std::vector<std::size_t> SortedColumns(const Table& t) {
  std::vector<std::size_t> order(t.columns.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return t.columns[a].name < t.columns[b].name; });
  return order;
}

// The wire reader and writer of a table: member names, column reads by index, column copies
// and the JSON text.
void GenerateWire(Writer& w, const Table& t) {
  const std::string base = t.cls + "Base";
  const auto sorted = SortedColumns(t);
  w << "\nconst JsonConverters::WireLayout& " + base + "::WireColumns() {\n";
  w << "  static constexpr std::string_view names[] = {";
  for (std::size_t i = 0; i < t.columns.size(); ++i) w << (i ? ", \"" : "\"") + t.columns[i].name + "\"";
  w << "};\n  static constexpr std::uint8_t sorted[] = {";
  for (std::size_t i = 0; i < sorted.size(); ++i) w << (i ? ", " : "") + std::to_string(sorted[i]);
  std::vector<std::size_t> positions(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) positions[sorted[i]] = i;
  w << "};\n  static constexpr std::uint8_t positions[] = {";
  for (std::size_t i = 0; i < positions.size(); ++i) w << (i ? ", " : "") + std::to_string(positions[i]);
  w << "};\n  static const JsonConverters::WireLayout layout{names, sorted, positions};\n  return layout;\n}\n";

  w << "\nvoid " + base + "::ReadWireColumn(std::size_t index, JsonConverters::WireValue& value) {\n";
  w << "  switch (index) {\n";
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    w << "    case " + std::to_string(i) + ":\n      JsonConverters::ReadWire(value, " + t.columns[i].name +
             ");\n      break;\n";
  }
  w << "    default:\n      break;\n  }\n}\n";

  w << "\nvoid " + base + "::CopyColumns(const " + base + "& from, const JsonConverters::ColumnMask& columns) {\n";
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const std::string& name = t.columns[i].name;
    w << "  if (columns.test(" + std::to_string(i) + ")) ColumnSupport::CopyColumn(" + name + ", from." + name + ");\n";
  }
  w << "}\n";

  w << "\nvoid " + base + "::WriteText(std::string& out, const JsonConverters::ColumnMask& asNull) const {\n";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const std::string& name = t.columns[sorted[i]].name;
    w << "  JsonConverters::WriteName(out, \"" + name + "\", " + (i ? "false" : "true") + ");\n";
    w << "  if (asNull.test(" + std::to_string(sorted[i]) + ")) {\n    out += \"null\";\n  } else {\n";
    w << "    JsonConverters::WriteWire(out, " + name + ");\n  }\n";
  }
  w << "  out += '}';\n}\n";
}

std::string GenerateSource(const Table& t, const std::vector<Table>& all) {
  Writer w;
  const std::string base = t.cls + "Base";
  const bool child = !t.parent.empty();
  w << kGeneratedMark;
  w << "#include \"Kelvora.Client/Tables/Generated/" + base + ".h\"\n\n";
  w << "#include <nlohmann/json.hpp>\n\n";
  w << "#include \"Kelvora.Client/Tables/ColumnSupport.h\"\n";
  w << "#include \"Kelvora.Client/JsonConverters/JsonValue.h\"\n";
  w << "#include \"Kelvora.Client/JsonConverters/RegistrableListConverter.h\"\n";
  w << "#include \"Kelvora.Client/JsonConverters/WireJson.h\"\n";
  w << "#include \"Kelvora.Client/Utilities.h\"\n";
  w << "#include \"Platform/Core/Format.h\"\n";
  for (const auto& l : t.lists) w << "#include \"Kelvora.Client/Tables/" + l.child + ".h\"\n";
  if (child) {
    w << "#include \"Kelvora.Client/Condition.h\"\n";
    w << "#include \"Kelvora.Client/IDbParent.h\"\n";
    w << "#include \"Kelvora.Client/Tables/" + t.parent + ".h\"\n";
    if (ListOfChild(t, all)) {
      // The full child class: the member role's list accessors are templates on it.
      w << "#include \"Kelvora.Client/Tables/" + t.cls + ".h\"\n";
      w << "#include \"Kelvora.Client/Tables/ChildRowSupport.h\"\n";
    }
    w << "#include \"Platform/Core/Exceptions.h\"\n";
    w << "\n#include <typeinfo>\n";
  }
  w << "\nnamespace Kelvora::Client::Tables {\n\n";

  for (const auto& c : t.columns) {
    if (!c.HasDescriptor()) continue;
    if (IsDatedStamp(t, c)) {
      w << "ColumnInfo " + base + "::LastUpdatedColumn() const { return " + Descriptor(c) + "; }\n";
    } else {
      w << "ColumnInfo " + base + "::" + Upper(c.name) + "Column() { return " + Descriptor(c) + "; }\n";
    }
  }

  if (child) {
    const Table* parent = nullptr;
    for (const auto& p : all) {
      if (p.cls == t.parent) parent = &p;
    }
    if (!parent) Fail(t.cls + ": unknown parent " + t.parent);
    const Column* parentID = t.Find("parentID");
    if (!parentID || parentID->type != "int64" || !parentID->HasDescriptor()) Fail(t.cls + ": no parentID column");
    w << "\nstd::shared_ptr<Condition> " + base + "::GetParentCondition() {\n";
    w << "  return Condition::Make(ParentIDColumn(), " + parent->cls + "::" + Upper(parent->key) +
             "Column(), ConditionOp::Equal);\n}\n";
    w << "\nstd::shared_ptr<Condition> " + base + "::GetParentCondition(std::int64_t parentID) {\n";
    w << "  return Condition::Make(ParentIDColumn(), Utilities::ToSqlString(parentID), ConditionOp::Equal);\n}\n";
    w << "\nvoid " + base + "::SetDbParent(const std::shared_ptr<IDbParent>& value) {\n";
    w << "  if (!value) {\n    dbParent_.reset();\n    return;\n  }\n";
    w << "  if (value->RowID() != parentID) {\n";
    w << "    throw Platform::ArgumentException(\"The given parent's rowID does not match ParentID.\", \"value\");\n  "
         "}\n";
    w << "  auto parent = std::dynamic_pointer_cast<" + t.parent + ">(value);\n";
    w << "  if (!parent) throw std::bad_cast();\n";
    w << "  dbParent_ = parent;\n}\n";
    if (const ChildList* list = ListOfChild(t, all)) {
      const std::string listGetter = "[](const " + t.parent + "& p) { return p." + list->property + "(); }";
      const std::string pidGetter = "[](const " + t.parent + "& p) { return p." + Upper(list->pidColumn) + "(); }";
      const std::string own = t.Find("permissionsID") ? "permissionsID" : "std::nullopt";
      w << "\nstd::shared_ptr<IDbList> " + base + "::ParentList() const {\n";
      w << "  return ChildRowSupport::ParentList(DbParent(), " + listGetter + ");\n}\n";
      w << "\nstd::shared_ptr<IDbMasterParent> " + base +
               "::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,\n"
               "                                                          bool /*fromDbList*/) {\n";
      w << "  return ChildRowSupport::PermissionsInfo(" + own + ", DbParent(), " + listGetter + ",\n";
      w << "                                          " + pidGetter + ", initialType, pid);\n}\n";
    }
  }

  if (!t.lists.empty()) GenerateParentSource(w, t);

  // Setters.
  for (const auto& c : t.columns) {
    const bool isStatus = c.name == "status";
    if (!isStatus && (!c.HasSetter() || c.IsArray())) continue;
    const std::string where = t.cls + "." + c.name;
    const std::string prop = Upper(c.name);
    const std::string type = PropertyType(c, where);
    if (c.kind.empty()) Fail(where + ": a column with a setter needs a kind");
    w << "\nvoid " + base + "::Set" + prop + "(" + type + " value) {\n";
    if (c.IsStatusEnum()) {
      w << "  const auto number = static_cast<std::int16_t>(value);\n";
      w << "  if (" + c.name + " == number) return;\n";
      w << "  const ColumnValue oldValue(" + c.name + ");\n";
      w << "  " + c.name + " = number;\n";
    } else {
      if (c.type == "text") w << "  ColumnSupport::RequireUtf8(value);\n";
      w << "  if (ColumnSupport::SameValue(" + c.name + ", value)) return;\n";
      w << "  const ColumnValue oldValue(" + c.name + ");\n";
      w << "  " + c.name + " = std::move(value);\n";
    }
    w << "  FireChanged(" + prop + "Column(), oldValue, ColumnValue(" + c.name + "));\n}\n";
  }

  // Tuple.
  w << "\nstd::string " + base + "::ToRowString() const {\n";
  w << "  return Platform::Format(\"" + t.tuple + "\"";
  for (const auto& c : t.columns) {
    if (c.tuple == "DEFAULT") continue;
    w << ",\n                          " + Encoder(c, t.cls + "." + c.name);
  }
  w << ");\n}\n";

  // Defaults.
  w << "\nvoid " + base + "::SetDefaults() {\n";
  for (const auto& c : t.columns) {
    if (c.defaultValue.is_null()) continue;
    w << "  " + c.name + " = " + DefaultExpression(c, t.cls + "." + c.name) + ";\n";
  }
  w << "}\n";

  // Array columns.
  bool anyArray = false;
  for (const auto& c : t.columns) anyArray = anyArray || c.IsArray();
  if (anyArray) {
    w << "\nvoid " + base + "::Initialize() {\n";
    for (const auto& c : t.columns) {
      if (!c.IsArray()) continue;
      if (c.access != "list" || !c.HasDescriptor()) Fail(t.cls + "." + c.name + ": an array column needs access list");
      w << "  WireList(" + c.name + ", " + Upper(c.name) + "Column());\n";
    }
    w << "}\n";
  }

  // JSON.
  w << "\nvoid " + base + "::ReadJson(const nlohmann::json& json) { ColumnSupport::ReadTree(json, \"" + t.cls +
           "\", *this); }\n";
  w << "\nvoid " + base + "::WriteJson(nlohmann::json& json) const {\n";
  for (const auto& c : t.columns) w << "  JsonConverters::WriteMember(json, \"" + c.name + "\", " + c.name + ");\n";
  w << "}\n";

  GenerateWire(w, t);
  w << "\n}  // namespace Kelvora::Client::Tables\n";
  return w.Text();
}

void CheckTable(const Table& t) {
  std::set<std::string> members;
  std::size_t placeholders = 0;
  for (const auto& c : t.columns) {
    const std::string where = t.cls + "." + c.name;
    FieldType(c, where);
    CheckEncoder(c, where);
    if (c.key != (&c == &t.columns.front())) Fail(where + ": only the first column is the key");
    if (c.tuple == "DEFAULT" && !(c.key && t.serial)) Fail(where + ": DEFAULT only for a serial key");
    if (c.tuple != "DEFAULT") ++placeholders;
    if (!members.insert(c.name).second) Fail(where + ": column listed twice");
    if (c.name.empty() || !std::all_of(c.name.begin(), c.name.end(), [](char ch) {
          return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        })) {
      Fail(where + ": a column name must be letters, digits and underscores");
    }
  }
  // The tuple: "(" then DEFAULT for a serial key, then {0}, {1}, ... one per further column.
  std::string expected = "(";
  std::size_t n = 0;
  for (const auto& c : t.columns) {
    if (&c != &t.columns.front()) expected += ",";
    expected += c.tuple == "DEFAULT" ? std::string("DEFAULT") : "{" + std::to_string(n++) + "}";
  }
  expected += ")";
  if (expected != t.tuple) Fail(t.cls + ": tuple " + t.tuple + " does not match its columns, expected " + expected);
  if (placeholders == 0) Fail(t.cls + ": empty tuple");
  if (t.columns.size() > 128) Fail(t.cls + ": more than 128 columns");
  if (t.Implements("IDescribed")) {
    for (const char* name : {"shortDesc", "longDesc"}) {
      const Column* c = t.Find(name);
      if (!c || c->access != "set" || c->type != "text") Fail(t.cls + ": IDescribed needs a settable " + name);
    }
  }
  if (t.Implements("IDbSphereAssociated")) {
    const Column* c = t.Find("sphereList");
    if (!c || c->type != "int64[]" || c->access != "list") Fail(t.cls + ": IDbSphereAssociated needs a sphereList");
  }
  if (t.Implements("IDbNamed") || t.Implements("IDbNamedDescribed")) {
    const Column* c = t.Find("name");
    if (!c || c->type != "text" || c->access == "none") Fail(t.cls + ": IDbNamed needs a readable name");
  }
}

bool IsIntegerArray(const Column& c) { return c.type == "int16[]" || c.type == "int32[]" || c.type == "int64[]"; }

// What the lists and their children's forwarders rely on: the child names this parent back, the
// counter and permission-set columns exist on the parent with their types, an order column is an
// integer array.
void CheckLists(const Table& t, const std::vector<Table>& all) {
  std::set<std::string> children;
  for (const auto& l : t.lists) {
    const std::string where = t.cls + "." + l.property;
    const Table* child = FindTable(all, l.child);
    if (!child) Fail(where + ": no table " + l.child);
    if (child->parent != t.cls) {
      Fail(where + ": the child " + l.child + " names " + (child->parent.empty() ? "no parent" : child->parent) +
           " as its parent, not " + t.cls);
    }
    if (!children.insert(l.child).second) Fail(where + ": a second list of " + l.child);
    const Column* count = t.Find(l.countColumn);
    if (!count) Fail(t.cls + "." + l.countColumn + ": the counter column of " + l.property + " is missing");
    if (count->type != "int32" || count->nullable) {
      Fail(t.cls + "." + l.countColumn + ": the counter column of " + l.property + " must be a non-nullable int32");
    }
    const Column* pid = t.Find(l.pidColumn);
    if (!pid) Fail(t.cls + "." + l.pidColumn + ": the permission-set column of " + l.property + " is missing");
    if (pid->type != "int64" || !pid->nullable) {
      Fail(t.cls + "." + l.pidColumn + ": the permission-set column of " + l.property + " must be a nullable int64");
    }
    if (!l.orderColumn.empty()) {
      const Column* order = t.Find(l.orderColumn);
      if (!order) Fail(t.cls + "." + l.orderColumn + ": the order column of " + l.property + " is missing");
      if (!IsIntegerArray(*order)) {
        Fail(t.cls + "." + l.orderColumn + ": the order column of " + l.property + " must be an integer array");
      }
    }
  }
  for (const auto& x : t.indexes) {
    const std::string where = t.cls + "." + x.property;
    const ChildList& list = t.lists.at(ListIndexOf(t, x.list, where));
    if (list.child != x.child) Fail(where + ": " + x.list + " holds " + list.child + ", not " + x.child);
    const Column* key = FindTable(all, x.child)->Find(x.keyColumn);
    if (!key) Fail(where + ": the key column " + x.child + "." + x.keyColumn + " is missing");
    if (key->type != x.keyType || key->nullable || key->access == "none" || key->access == "descriptor") {
      Fail(where + ": the key column " + x.child + "." + x.keyColumn + " must be a readable non-nullable " + x.keyType);
    }
  }
  if (t.lists.empty() && (!t.indexes.empty() || t.initializeDbLists)) {
    Fail(t.cls + ": indexes and initializeDbLists need lists");
  }
}

std::string GenerateAllTables(const std::vector<Table>& tables) {
  Writer w;
  w << kGeneratedMark;
  w << "// Every table class, in registry order.\n#pragma once\n\n";
  for (const auto& t : tables) w << "#include \"Kelvora.Client/Tables/" + t.cls + ".h\"\n";
  w << "\nnamespace Kelvora::Client::Tables {\n\n";
  w << "template <typename... T>\nstruct TableTypeList {\n  static constexpr std::size_t Count = sizeof...(T);\n};\n\n";
  w << "using AllTableTypes = TableTypeList<";
  for (std::size_t i = 0; i < tables.size(); ++i)
    w << (i ? ",\n                                   " : "") + tables[i].cls;
  w << ">;\n\n}  // namespace Kelvora::Client::Tables\n";
  return w.Text();
}

std::string GenerateRegistry(const std::vector<Table>& tables) {
  Writer w;
  w << kGeneratedMark;
  w << "// The table registry: one entry per table class, built once on first use.\n";
  w << "#include <typeindex>\n#include <unordered_map>\n\n";
  w << "#include \"Kelvora.Client/Condition.h\"\n#include \"Kelvora.Client/DbRow.h\"\n";
  w << "#include \"Kelvora.Client/Tables/Generated/AllTables.h\"\n\n";
  w << "namespace Kelvora::Client {\n\nnamespace {\n\n";
  w << "std::unordered_map<std::type_index, DbRow::TableInfo> BuildInfo() {\n";
  w << "  using namespace Tables;\n";
  w << "  std::unordered_map<std::type_index, DbRow::TableInfo> info;\n";
  w << "  info.reserve(" + std::to_string(tables.size()) + ");\n";
  for (const auto& t : tables) {
    w << "  info.emplace(typeid(" + t.cls + "), DbRow::TableInfo(std::string(" + t.cls + "::Abbr), " + t.cls +
             "::" + Upper(t.key) + "Column(),\n";
    if (t.parent.empty()) {
      w << "                                                nullptr, nullptr));\n";
    } else {
      w << "      [] { return " + t.cls + "::GetParentCondition(); },\n";
      w << "      [](std::int64_t parentID) { return " + t.cls + "::GetParentCondition(parentID); }));\n";
    }
  }
  w << "  return info;\n}\n\n}  // namespace\n\n";
  w << "const std::unordered_map<std::type_index, DbRow::TableInfo>& DbRow::Info() {\n";
  w << "  static const std::unordered_map<std::type_index, TableInfo> info = BuildInfo();\n";
  w << "  return info;\n}\n\n}  // namespace Kelvora::Client\n";
  return w.Text();
}

void WriteIfChanged(const std::filesystem::path& path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == text) return;
    }
  }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) Fail("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: KelvoraTableGenerator <schema.json> <output folder>\n";
    return 2;
  }
  try {
    const auto tables = ReadSchema(argv[1]);
    std::set<std::string> names;
    for (const auto& t : tables) {
      if (!names.insert(t.cls).second) Fail(t.cls + ": table listed twice");
      CheckTable(t);
    }
    for (const auto& t : tables) CheckLists(t, tables);
    const std::filesystem::path out = std::filesystem::path(argv[2]) / "Kelvora.Client" / "Tables" / "Generated";
    for (const auto& t : tables) {
      WriteIfChanged(out / (t.cls + "Base.h"), GenerateHeader(t, tables));
      WriteIfChanged(out / (t.cls + "Base.cpp"), GenerateSource(t, tables));
    }
    WriteIfChanged(out / "AllTables.h", GenerateAllTables(tables));
    WriteIfChanged(out / "TableRegistry.cpp", GenerateRegistry(tables));
  } catch (const std::exception& e) {
    std::cerr << "KelvoraTableGenerator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// RowType: what the client needs to know of one table class at run time: its name, table
// abbreviation and key column, and how to read and write its rows as JSON.
//
//   const RowType& type = RowType::Of<DbMemberEmails>();   // made once per class
//   const RowType* found = RowType::Find(typeid(*row));    // every class seen by Of, and all tables
//   auto row = type.Read(json);                            // a new row, after-reading hook run
//   type.Populate(json, *cached);                          // columns present in `json`, no events
//   auto rows = type.ReadAnswer(answerText);               // a search answer, straight from its text
//   type.Refill(rows[0], *cached, {"name"});               // the columns read, "name" left alone
//   std::string text = type.WriteText(*row);               // the row's JSON text
//
// A table class qualifies when it has ReadJson(const nlohmann::json&) (fills the columns
// present, without change events) and WriteJson(nlohmann::json&) const (every column). The
// generated tables also read and write JSON text straight (WireJson.h); for other classes the
// text goes through a JSON tree, by the same functions. A fault in the text (not JSON, wrong
// form of a member, a row its table refuses) throws Platform::FormatException naming the class
// and the member, and gives no row at all.
// Thread rule: any thread; entries are made once and never change.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/JsonConverters/WireJson.h"
#include "Platform/Core/TypeName.h"

namespace Kelvora::Client {

template <typename T>
concept JsonRow = std::derived_from<T, DbRow> &&
    requires(T& row, const T& constRow, const nlohmann::json& in, nlohmann::json& out) {
  row.ReadJson(in);
  constRow.WriteJson(out);
  { T::Abbr } -> std::convertible_to<std::string_view>;
};

// A class that reads and writes JSON text straight (the generated tables).
template <typename T>
concept WireRow = requires(T& row, const T& constRow, std::string& out, JsonConverters::WireValue& value,
                           const JsonConverters::ColumnMask& columns) {
  { T::WireColumns() } -> std::same_as<const JsonConverters::WireLayout&>;
  row.ReadWireColumn(std::size_t{}, value);
  row.CopyColumns(constRow, columns);
  constRow.WriteText(out);
};

class IDbParent;

// One row of an answer as read, and which of its columns the answer held.
struct DecodedRow {
  std::shared_ptr<DbRow> row;
  JsonConverters::ColumnMask present;             // classes that read text straight
  std::shared_ptr<const nlohmann::json> members;  // other classes: the row object as read
  IDbParent* parent = nullptr;                    // the row as a parent of lists, if it is one
};

class RowType final {
 public:
  using ReadFn = std::shared_ptr<DbRow> (*)(const nlohmann::json&);
  using PopulateFn = void (*)(const nlohmann::json&, DbRow&);
  using WriteFn = void (*)(const DbRow&, nlohmann::json&);
  using ReadAnswerFn = std::vector<DecodedRow> (*)(const RowType&, const std::string&);
  using ReadTextFn = std::shared_ptr<DbRow> (*)(const RowType&, std::string_view);
  using RefillFn = void (*)(const DecodedRow&, DbRow&, std::span<const std::string>);
  using WriteTextFn = void (*)(const RowType&, const DbRow&, std::string&);

  struct TextFns {
    ReadAnswerFn readAnswer;
    ReadTextFn readText;
    RefillFn refill;
    WriteTextFn writeText;
  };

  template <JsonRow T>
  [[nodiscard]] static const RowType& Of() {
    static const RowType& type = Add(RowType(typeid(T), Platform::TypeName<T>(), std::string(T::Abbr),
                                             DbRow::CreateForReading<T>()->PKeyColumn(), &ReadRow<T>, &PopulateRow<T>,
                                             &WriteRow<T>, TextFnsOf<T>()));
    return type;
  }
  // The entry of a class, or null when it is not known (every generated table is).
  [[nodiscard]] static const RowType* Find(std::type_index type);

  [[nodiscard]] std::type_index Type() const noexcept { return type_; }
  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  [[nodiscard]] const std::string& Abbr() const noexcept { return abbr_; }
  [[nodiscard]] const ColumnInfo& PKeyColumn() const noexcept { return pKey_; }

  // A new row from a JSON object: unset members keep their zero values; OnDeserialization run.
  [[nodiscard]] std::shared_ptr<DbRow> Read(const nlohmann::json& json) const { return read_(json); }
  // Sets the columns present in `json` on `row` (of this class) without change events.
  void Populate(const nlohmann::json& json, DbRow& row) const { populate_(json, row); }
  // Every column of `row` (of this class) into the JSON object `json`.
  void Write(const DbRow& row, nlohmann::json& json) const { write_(row, json); }

  // The rows of a search answer (a JSON array of row objects), each new with OnDeserialization
  // run. All or nothing: a fault anywhere throws FormatException and gives no row. `text` may
  // gain spare capacity; its characters stay.
  [[nodiscard]] std::vector<DecodedRow> ReadAnswer(const std::string& text) const {
    return text_.readAnswer(*this, text);
  }
  // A new row from the text of one row object (a cache file), OnDeserialization run.
  [[nodiscard]] std::shared_ptr<DbRow> ReadText(std::string_view text) const { return text_.readText(*this, text); }
  // Sets on `row` (of this class) the columns that `fresh` read, without events, except the
  // columns named in `keepLocal`; lists are refilled in place.
  void Refill(const DecodedRow& fresh, DbRow& row, std::span<const std::string> keepLocal = {}) const {
    text_.refill(fresh, row, keepLocal);
  }
  // Every column of `row` (of this class) as JSON text, appended to `out`: the text that
  // Write's object dumps to.
  void WriteText(const DbRow& row, std::string& out) const { text_.writeText(*this, row, out); }
  [[nodiscard]] std::string WriteText(const DbRow& row) const {
    std::string out;
    WriteText(row, out);
    return out;
  }

 private:
  RowType(std::type_index type, std::string name, std::string abbr, ColumnInfo pKey, ReadFn read, PopulateFn populate,
          WriteFn write, TextFns text)
      : type_(type),
        name_(std::move(name)),
        abbr_(std::move(abbr)),
        pKey_(std::move(pKey)),
        read_(read),
        populate_(populate),
        write_(write),
        text_(text) {}

  // The text functions of a class: straight for the generated tables, through a tree otherwise.
  template <typename T>
  static TextFns TextFnsOf() {
    if constexpr (WireRow<T>) {
      return {&ReadAnswerOf<T>, &ReadTextOf<T>, &RefillOf<T>, &WriteTextOf<T>};
    } else {
      return {&TreeReadAnswer, &TreeReadText, &TreeRefill, &TreeWriteText};
    }
  }

  template <typename T>
  static std::shared_ptr<T> ReadObject(JsonConverters::WireValue& object, JsonConverters::ColumnMask& present) {
    auto row = DbRow::CreateForReading<T>();
    present = JsonConverters::ReadRowObject(object, T::WireColumns(), &JsonConverters::ReadColumnOf<T>, row.get());
    static_cast<DbRow&>(*row).OnDeserialization();
    return row;
  }
  // A large answer is read in runs at once; their rows are joined in order.
  template <typename T>
  static std::vector<DecodedRow> ReadAnswerOf(const RowType& type, const std::string& text) {
    std::vector<std::vector<DecodedRow>> runs;
    JsonConverters::ReadRowArrayInRuns(
        text, type.Name(), [&](std::size_t count) { runs.assign(count, {}); },
        [&](std::size_t run, JsonConverters::WireValue& object) {
          DecodedRow& decoded = runs[run].emplace_back();
          std::shared_ptr<T> row = ReadObject<T>(object, decoded.present);
          // Known from the class, so registering needs no look-up through its bases.
          if constexpr (std::is_base_of_v<IDbParent, T>) decoded.parent = row.get();
          decoded.row = std::move(row);
        });
    return JoinRuns(std::move(runs));
  }
  template <typename T>
  static std::shared_ptr<DbRow> ReadTextOf(const RowType& type, std::string_view text) {
    std::shared_ptr<DbRow> row;
    JsonConverters::ReadRowText(text, type.Name(), [&](JsonConverters::WireValue& object) {
      JsonConverters::ColumnMask present;
      row = ReadObject<T>(object, present);
    });
    return row;
  }
  template <typename T>
  static void RefillOf(const DecodedRow& fresh, DbRow& row, std::span<const std::string> keepLocal) {
    JsonConverters::ColumnMask columns = fresh.present;
    for (const auto& name : keepLocal) {
      if (const int index = T::WireColumns().Find(name); index >= 0) columns.reset(static_cast<std::size_t>(index));
    }
    dynamic_cast<T&>(row).CopyColumns(dynamic_cast<const T&>(*fresh.row), columns);
  }
  template <typename T>
  static void WriteTextOf(const RowType&, const DbRow& row, std::string& out) {
    dynamic_cast<const T&>(row).WriteText(out);
  }
  static std::vector<DecodedRow> JoinRuns(std::vector<std::vector<DecodedRow>> runs);
  static std::vector<DecodedRow> TreeReadAnswer(const RowType& type, const std::string& text);
  static std::shared_ptr<DbRow> TreeReadText(const RowType& type, std::string_view text);
  static void TreeRefill(const DecodedRow& fresh, DbRow& row, std::span<const std::string> keepLocal);
  static void TreeWriteText(const RowType& type, const DbRow& row, std::string& out);

  static const RowType& Add(RowType type);

  template <typename T>
  static std::shared_ptr<DbRow> ReadRow(const nlohmann::json& json) {
    auto row = DbRow::CreateForReading<T>();
    row->ReadJson(json);
    static_cast<DbRow&>(*row).OnDeserialization();
    return row;
  }
  template <typename T>
  static void PopulateRow(const nlohmann::json& json, DbRow& row) {
    dynamic_cast<T&>(row).ReadJson(json);
  }
  template <typename T>
  static void WriteRow(const DbRow& row, nlohmann::json& json) {
    dynamic_cast<const T&>(row).WriteJson(json);
  }

  std::type_index type_;
  std::string name_;
  std::string abbr_;
  ColumnInfo pKey_;
  ReadFn read_;
  PopulateFn populate_;
  WriteFn write_;
  TextFns text_;
};

}  // namespace Kelvora::Client

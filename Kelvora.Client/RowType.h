// RowType: what the client needs to know of one table class at run time: its name, table
// abbreviation and key column, and how to read and write its rows as JSON.
//
//   const RowType& type = RowType::Of<DbMemberEmails>();   // made once per class
//   const RowType* found = RowType::Find(typeid(*row));    // every class seen by Of, and all tables
//   auto row = type.Read(json);                            // a new row, after-reading hook run
//   type.Populate(json, *cached);                          // columns present in `json`, no events
//
// A table class qualifies when it has ReadJson(const nlohmann::json&) (fills the columns
// present, without change events) and WriteJson(nlohmann::json&) const (every column).
// Thread rule: any thread; entries are made once and never change.
#pragma once

#include <concepts>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/DbRow.h"
#include "Platform/Core/TypeName.h"

namespace Kelvora::Client {

template <typename T>
concept JsonRow = std::derived_from<T, DbRow> &&
    requires(T& row, const T& constRow, const nlohmann::json& in, nlohmann::json& out) {
  row.ReadJson(in);
  constRow.WriteJson(out);
  { T::Abbr } -> std::convertible_to<std::string_view>;
};

class RowType final {
 public:
  using ReadFn = std::shared_ptr<DbRow> (*)(const nlohmann::json&);
  using PopulateFn = void (*)(const nlohmann::json&, DbRow&);
  using WriteFn = void (*)(const DbRow&, nlohmann::json&);

  template <JsonRow T>
  [[nodiscard]] static const RowType& Of() {
    static const RowType& type =
        Add(RowType(typeid(T), Platform::TypeName<T>(), std::string(T::Abbr),
                    DbRow::CreateForReading<T>()->PKeyColumn(), &ReadRow<T>, &PopulateRow<T>, &WriteRow<T>));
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

 private:
  RowType(std::type_index type, std::string name, std::string abbr, ColumnInfo pKey, ReadFn read, PopulateFn populate,
          WriteFn write)
      : type_(type),
        name_(std::move(name)),
        abbr_(std::move(abbr)),
        pKey_(std::move(pKey)),
        read_(read),
        populate_(populate),
        write_(write) {}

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
};

}  // namespace Kelvora::Client

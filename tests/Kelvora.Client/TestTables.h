// Small table classes that stand in for generated ones in the client's tests: the shape of a
// generated class (fields named as columns, change-raising setters, descriptors, Abbr, tuple)
// for two serial child tables and one lookup table with a 16-bit key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/DbRowSerial.h"
#include "Kelvora.Client/IDbRow.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Testing {

// Records the order of the construction and reading hooks.
struct HookLog {
  std::vector<std::string> calls;
};

// The generated setters' pattern for the test rows: compare, store, raise the change.
template <typename Base>
class TestColumns : public Base {
 protected:
  template <typename T, typename U>
  void Assign(T& field, U&& value, const ColumnInfo& column) {
    if (field == value) return;
    const ColumnValue old(field);
    field = std::forward<U>(value);
    this->FireChanged(column, old, ColumnValue(field));
  }
};

template <typename Derived>
class SerialTestRow : public TestColumns<DbRowSerial> {
 public:
  explicit SerialTestRow(Passkey) {}

  static ColumnInfo RowIDColumn() { return {std::string(Derived::Abbr), "rowID", ChangedEventType::Object}; }
  static ColumnInfo AddressColumn() {
    return {std::string(Derived::Abbr), "address", ChangedEventType::StringNullable};
  }
  static ColumnInfo StatusColumn() { return {std::string(Derived::Abbr), "status", ChangedEventType::Object}; }
  static ColumnInfo TagsColumn() { return {std::string(Derived::Abbr), "tagsList", ChangedEventType::ArrayNullable}; }

  std::int64_t ID() const override { return rowID; }
  void SetID(std::int64_t value) override { rowID = value; }
  DbStatusMasterKeys Status() const override { return static_cast<DbStatusMasterKeys>(status); }
  void SetStatus(DbStatusMasterKeys value) override {
    log_.calls.push_back("SetStatus");
    Assign(status, static_cast<std::int16_t>(value), StatusColumn());
  }
  ColumnInfo PKeyColumn() const override { return RowIDColumn(); }
  ColumnInfo RowStatusColumn() const override { return StatusColumn(); }
  std::string_view TableAbbr() const override { return Derived::Abbr; }
  std::string ToRowString() const override { return Platform::Format("(DEFAULT,{0})", status); }

  const std::optional<std::string>& Address() const { return address; }
  void SetAddress(std::optional<std::string> value) { Assign(address, std::move(value), AddressColumn()); }
  // Stands in for an array column's element change.
  void ChangeTag(std::int32_t index, std::int64_t value) { FireArrayItemChanged(TagsColumn(), index, value); }

  const HookLog& Log() const { return log_; }

  std::int64_t rowID = 0;
  std::optional<std::string> address;
  std::int16_t status = 0;

 protected:
  void Initialize() override { log_.calls.push_back("Initialize"); }
  void SetDefaults() override {
    log_.calls.push_back("SetDefaults");
    address = "";
  }

 private:
  HookLog log_;
};

class TestMemberEmails final : public SerialTestRow<TestMemberEmails> {
 public:
  using SerialTestRow::SerialTestRow;
  static constexpr std::string_view Abbr = "me";
};

class TestMemberPhones final : public SerialTestRow<TestMemberPhones> {
 public:
  using SerialTestRow::SerialTestRow;
  static constexpr std::string_view Abbr = "mp2";
};

// A lookup table: key set by the client, 16 bits wide.
class TestStatusMaster final : public TestColumns<DbRow>, public virtual IDbRowOf<std::int16_t> {
 public:
  static constexpr std::string_view Abbr = "sm4";
  explicit TestStatusMaster(Passkey) {}

  static ColumnInfo RowIDColumn() { return {std::string(Abbr), "rowID", ChangedEventType::Object}; }
  static ColumnInfo StatusColumn() { return {std::string(Abbr), "status", ChangedEventType::Object}; }

  std::int16_t RowID() const override { return rowID; }
  void SetRowID(std::int16_t value) { rowID = value; }
  std::int64_t PKey() const override { return rowID; }
  DbStatusMasterKeys Status() const override { return static_cast<DbStatusMasterKeys>(status); }
  void SetStatus(DbStatusMasterKeys value) override {
    Assign(status, static_cast<std::int16_t>(value), StatusColumn());
  }
  ColumnInfo PKeyColumn() const override { return RowIDColumn(); }
  ColumnInfo RowStatusColumn() const override { return StatusColumn(); }
  std::string_view TableAbbr() const override { return Abbr; }
  std::string ToRowString() const override { return Platform::Format("({0},{1})", rowID, status); }

  std::int16_t rowID = 0;
  std::int16_t status = 0;
};

}  // namespace Kelvora::Client::Testing

// Small table classes for the client's unit tests, with the generated classes' JSON shape
// (ReadJson fills the columns present, WriteJson writes all): a serial row ("tr"), a dated row
// with a client-set key ("td"), a permissioned parent whose lists are fakes ("tp").
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/DbRowSerial.h"
#include "Kelvora.Client/IDbDated.h"
#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/IForcePermissioned.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Format.h"
#include "tests/Kelvora.Client/TestTables.h"

namespace Kelvora::Client::Testing {

// Serial row: rowID, address (text or NULL), status, tagsList (array, element changes).
class TestSerialRow final : public TestColumns<DbRowSerial> {
 public:
  // The same tag stands first in each ColumnInfo below, so the two must be changed together.
  static constexpr std::string_view Abbr = "tr";
  // The constructor is public so that a factory can reach it, while the Passkey argument limits
  // who can call it.
  explicit TestSerialRow(Passkey) {}

  static ColumnInfo RowIDColumn() { return {"tr", "rowID", ChangedEventType::Object}; }
  static ColumnInfo AddressColumn() { return {"tr", "address", ChangedEventType::StringNullable}; }
  static ColumnInfo CountColumn() { return {"tr", "count", ChangedEventType::Object}; }
  static ColumnInfo StatusColumn() { return {"tr", "status", ChangedEventType::Object}; }
  // No field backs this column: ReadJson, WriteJson and ToRowString leave it out, and ChangeTag
  // uses it to announce an element change.
  static ColumnInfo TagsColumn() { return {"tr", "tagsList", ChangedEventType::Array}; }

  std::int64_t ID() const override { return rowID; }
  // Writes the key directly, without the Assign call and column that SetStatus, SetAddress and
  // SetCount use.
  void SetID(std::int64_t value) override { rowID = value; }
  DbStatusMasterKeys Status() const override { return static_cast<DbStatusMasterKeys>(status); }
  void SetStatus(DbStatusMasterKeys value) override {
    Assign(status, static_cast<std::int16_t>(value), StatusColumn());
  }
  ColumnInfo PKeyColumn() const override { return RowIDColumn(); }
  ColumnInfo RowStatusColumn() const override { return StatusColumn(); }
  std::string_view TableAbbr() const override { return Abbr; }
  // The key's place is taken by DEFAULT, so the database chooses it and rowID never appears in the
  // text, even when it is set. With count 3 and status 1 the tuple ends in ",3,1)".
  std::string ToRowString() const override {
    return Platform::Format("(DEFAULT,{0},{1},{2})", Utilities::ToSafeSqlStringOrNull(address), count, status);
  }

  void SetAddress(std::optional<std::string> value) { Assign(address, std::move(value), AddressColumn()); }
  void SetCount(std::int32_t value) { Assign(count, value, CountColumn()); }
  // Raises the event for the given index and value but stores nothing, so there is no tag to read
  // back afterwards and no bounds check here.
  void ChangeTag(std::int32_t index, std::int64_t value) { FireArrayItemChanged(TagsColumn(), index, value); }

  // Fields are written directly, not through Assign. An absent column keeps its value, while a
  // null address clears it: a row with address "A" and count 2 that reads {"address": null} ends
  // with no address and count 2. Null in one of the number columns makes get throw.
  void ReadJson(const nlohmann::json& json) {
    if (auto it = json.find("rowID"); it != json.end()) rowID = it->get<std::int64_t>();
    if (auto it = json.find("address"); it != json.end()) {
      address = it->is_null() ? std::nullopt : std::optional<std::string>(it->get<std::string>());
    }
    if (auto it = json.find("count"); it != json.end()) count = it->get<std::int32_t>();
    if (auto it = json.find("status"); it != json.end()) status = it->get<std::int16_t>();
  }
  void WriteJson(nlohmann::json& json) const {
    json["rowID"] = rowID;
    // A missing address is written as null rather than left out, so reading this JSON into another
    // row also clears an address held there.
    json["address"] = address ? nlohmann::json(*address) : nlohmann::json(nullptr);
    json["count"] = count;
    json["status"] = status;
  }

  std::int64_t rowID = 0;
  std::optional<std::string> address;
  std::int32_t count = 0;
  std::int16_t status = 0;
};

// Dated row with a key the client sets: rowID, name, status, lastUpdated.
class TestDatedRow final : public TestColumns<DbRow>, public virtual IDbRowOf<std::int64_t>, public virtual IDbDated {
 public:
  static constexpr std::string_view Abbr = "td";
  explicit TestDatedRow(Passkey) {}

  static ColumnInfo RowIDColumn() { return {"td", "rowID", ChangedEventType::Object}; }
  static ColumnInfo NameColumn() { return {"td", "name", ChangedEventType::String}; }
  static ColumnInfo StatusColumn() { return {"td", "status", ChangedEventType::Object}; }
  static ColumnInfo LastUpdatedColumnInfo() { return {"td", "lastUpdated", ChangedEventType::DateTime}; }

  std::int64_t RowID() const override { return rowID; }
  std::int64_t PKey() const override { return rowID; }
  DbStatusMasterKeys Status() const override { return static_cast<DbStatusMasterKeys>(status); }
  // Sets the field directly; in this class only SetName goes through Assign with its column.
  void SetStatus(DbStatusMasterKeys value) override { status = static_cast<std::int16_t>(value); }
  ColumnInfo PKeyColumn() const override { return RowIDColumn(); }
  ColumnInfo RowStatusColumn() const override { return StatusColumn(); }
  std::string_view TableAbbr() const override { return Abbr; }
  // The client sets this key, so rowID leads the tuple where TestSerialRow writes DEFAULT.
  std::string ToRowString() const override {
    return Platform::Format("({0},{1},{2},{3})", rowID, Utilities::ToSafeSqlString(name), status,
                            Utilities::ToSqlString(lastUpdated));
  }
  Platform::DateTime LastUpdated() const override { return lastUpdated; }
  ColumnInfo LastUpdatedColumn() const override { return LastUpdatedColumnInfo(); }
  // A pinned stamp is used on every call, so repeated updates give the same time; without one the
  // clock decides.
  void Updated() override { lastUpdated = stamp ? *stamp : Platform::DateTime::Now(); }

  void SetName(std::string value) { Assign(name, std::move(value), NameColumn()); }

  // Absent columns keep their values. The name has no null form here, so a null name makes get
  // throw, unlike the address of TestSerialRow.
  void ReadJson(const nlohmann::json& json) {
    if (auto it = json.find("rowID"); it != json.end()) rowID = it->get<std::int64_t>();
    if (auto it = json.find("name"); it != json.end()) name = it->get<std::string>();
    if (auto it = json.find("status"); it != json.end()) status = it->get<std::int16_t>();
    if (auto it = json.find("lastUpdated"); it != json.end())
      lastUpdated = Platform::DateTime::Parse(it->get<std::string>());
  }
  void WriteJson(nlohmann::json& json) const {
    json["rowID"] = rowID;
    json["name"] = name;
    json["status"] = status;
    // Converted to universal time before formatting, so the text does not depend on the local zone
    // of the value held.
    json["lastUpdated"] = lastUpdated.ToUniversalTime().ToString("s");
  }

  std::int64_t rowID = 0;
  std::string name;
  std::int16_t status = 0;
  Platform::DateTime lastUpdated;
  std::optional<Platform::DateTime> stamp;  // the time Updated() sets, when pinned by a test
};

// A child list that records what the client asks of it.
class FakeList final : public IDbList {
 public:
  // The queries agree on an empty list without a parent: the count is 0, Active is empty and
  // GetActive is already complete with no rows. None of them is recorded.
  std::int32_t ActiveCount() const override { return 0; }
  std::shared_ptr<IDbParent> Parent() const override { return nullptr; }
  std::vector<std::shared_ptr<IDbChild>> Active() const override { return {}; }
  Platform::Task<std::vector<std::shared_ptr<IDbChild>>> GetActive() override {
    return Platform::Task<std::vector<std::shared_ptr<IDbChild>>>::FromResult({});
  }
  // The call is recorded before the hook runs, so it shows in Calls() even if the hook throws or
  // its task has not finished. With no hook set, the task returned is already complete.
  Platform::Task<> InsertAll() override {
    Record("InsertAll");
    return insertAll ? insertAll() : Platform::Task<>::CompletedTask();
  }
  Platform::Task<> UpdateFullCount() override {
    Record("UpdateFullCount");
    return Platform::Task<>::CompletedTask();
  }
  // The flag becomes part of the recorded text, so a test can tell from Calls() which kind of
  // registration was asked for.
  void Register(bool onInsert) override { Record(onInsert ? "Register(true)" : "Register(false)"); }
  std::optional<std::int64_t> PermissionsID() const override { return std::nullopt; }
  // The value is dropped, so PermissionsID() still answers nullopt afterwards.
  void SetPermissionsID(std::optional<std::int64_t>) override {}
  std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index, std::int64_t&, bool) override { return nullptr; }

  // Returns a copy made under the lock, so later calls to the list do not alter what the test is
  // examining.
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Lets a test decide how InsertAll ends, for example with a failed or delayed task. The mutex
  // does not guard it, so set it before other threads can use the list.
  std::function<Platform::Task<>()> insertAll;

 private:
  // Appends under the lock, which keeps the entries in the order the calls obtained it, also when
  // they come from several threads.
  void Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Mutable because Calls() is const and still has to lock.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Permissioned parent row (key set by the client) with two fake lists.
class TestParentRow final : public DbRow, public virtual IDbParent, public virtual IForcePermissioned {
 public:
  static constexpr std::string_view Abbr = "tp";
  explicit TestParentRow(Passkey) {}

  static ColumnInfo RowIDColumn() { return {"tp", "rowID", ChangedEventType::Object}; }
  static ColumnInfo StatusColumn() { return {"tp", "status", ChangedEventType::Object}; }

  std::int64_t RowID() const override { return rowID; }
  std::int64_t PKey() const override { return rowID; }
  DbStatusMasterKeys Status() const override { return static_cast<DbStatusMasterKeys>(status); }
  void SetStatus(DbStatusMasterKeys value) override { status = static_cast<std::int16_t>(value); }
  ColumnInfo PKeyColumn() const override { return RowIDColumn(); }
  ColumnInfo RowStatusColumn() const override { return StatusColumn(); }
  std::string_view TableAbbr() const override { return Abbr; }
  // The client's key comes first, then the permissions id and the status: 5, 9 and 1 give
  // "(5,9,1)".
  std::string ToRowString() const override { return Platform::Format("({0},{1},{2})", rowID, permissionsID, status); }

  // Derived from the vector, so it is false until CreateDbLists has run and needs no flag of its
  // own.
  bool DbListsCreated() const override { return !lists.empty(); }
  // Each call counts and replaces both lists with new, empty ones. After two calls createCalls is
  // 2 but lists still holds 2 entries, and what the first pair recorded is no longer reachable
  // through this row.
  void CreateDbLists(KelvoraClient&) override {
    ++createCalls;
    lists = {std::make_shared<FakeList>(), std::make_shared<FakeList>()};
  }
  // Converts to interface pointers that share ownership with lists, so calls made through the
  // result show up in the FakeList objects a test reads.
  std::vector<std::shared_ptr<IDbList>> GetDbLists() const override { return {lists.begin(), lists.end()}; }
  std::int64_t PermissionsID() const override { return permissionsID; }
  // Changes this row alone; the value is not passed on to the child lists.
  void SetPermissionsID(std::int64_t value) override { permissionsID = value; }
  std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index, std::int64_t&, bool) override { return nullptr; }

  // Reads the row's three columns and neither creates nor touches the lists, so DbListsCreated()
  // gives the same answer before and after.
  void ReadJson(const nlohmann::json& json) {
    if (auto it = json.find("rowID"); it != json.end()) rowID = it->get<std::int64_t>();
    if (auto it = json.find("permissionsID"); it != json.end()) permissionsID = it->get<std::int64_t>();
    if (auto it = json.find("status"); it != json.end()) status = it->get<std::int16_t>();
  }
  void WriteJson(nlohmann::json& json) const {
    json["rowID"] = rowID;
    json["permissionsID"] = permissionsID;
    json["status"] = status;
  }

  std::int64_t rowID = 0;
  std::int64_t permissionsID = 0;
  std::int16_t status = 0;
  // Kept by concrete type so that tests can reach Calls() and the insertAll hook, which IDbList
  // pointers would hide.
  std::vector<std::shared_ptr<FakeList>> lists;
  // Lets a test tell one creation from several, which the size of lists cannot show.
  int createCalls = 0;
};

}  // namespace Kelvora::Client::Testing

/*
 * Checks what the table registry answers for table classes: abbreviations, key columns, parent
 * conditions and key conditions. The first test walks the compile-time type list and the schema's
 * tables in step, so both must hold the same classes in the same order. The other tests compare a
 * handful of classes with literal texts, ask for classes that have no entry, and build key
 * conditions from single rows. Conditions are compared through their ToString() text, so a change
 * in formatting fails here as well as a wrong column.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/DbRowSerial.h"
#include "Kelvora.Client/IDbDated.h"
#include "Kelvora.Client/Tables/AllTables.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/TypeName.h"
#include "SchemaFixture.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;

// Visits every table class in registry order with its position.
template <typename F, typename... T>
void ForEachTable(TableTypeList<T...>, F visit) {
  // The comma fold runs left to right, so the first type gets position 0, the next 1. T appears in
  // no argument of the visitor and so can't be deduced, which is why operator() is called with it
  // spelled out.
  std::size_t i = 0;
  (visit.template operator()<T>(i++), ...);
}

TEST(TableRegistry, EveryEntryFollowsTheSchemaInOrder) {
  const json& tables = Testing::Schema().at("tables");
  // Fatal on purpose: the walk below uses the registry position as an index into the schema, and
  // with fewer schema entries tables.at(i) would throw.
  ASSERT_EQ(tables.size(), AllTableTypes::Count);
  EXPECT_EQ(DbRow::Info().size(), 50u);
  int children = 0;
  ForEachTable(AllTableTypes{}, [&]<typename T>(std::size_t i) {
    const json& table = tables.at(i);
    SCOPED_TRACE(Platform::TypeName<T>());
    EXPECT_EQ(Platform::TypeName<T>(), table.at("class").get<std::string>());
    const auto& entry = DbRow::Info().at(typeid(T));
    const auto abbr = table.at("abbr").get<std::string>();
    EXPECT_EQ(entry.Abbr(), abbr);
    EXPECT_EQ(entry.PKey().ToString(), abbr + "." + table.at("key").get<std::string>());
    EXPECT_EQ(entry.PKey().Type(), ChangedEventType::Object);
    const json& parent = table.at("parent");
    // A table has both parent functions or neither; which of the two is decided by the schema's
    // parent being null.
    EXPECT_EQ(static_cast<bool>(entry.GeneralParentConditionFunc()), !parent.is_null());
    EXPECT_EQ(static_cast<bool>(entry.SpecificParentConditionFunc()), !parent.is_null());
    // Leaves only this call of the lambda; the walk goes on with the next table.
    if (parent.is_null()) return;
    ++children;
    const json& parentTable = Testing::SchemaTable(parent.get<std::string>());
    // The first call fetches the stored function, the second runs it. The general form joins the
    // child to its parent's key, as in "ma.parentID = mrm.memberRoleID"; the specific form below
    // puts a given id in place of the parent column.
    EXPECT_EQ(entry.GeneralParentConditionFunc()()->ToString(),
              abbr + ".parentID = " + parentTable.at("abbr").get<std::string>() + "." +
                  parentTable.at("key").get<std::string>());
    EXPECT_EQ(entry.SpecificParentConditionFunc()(-7)->ToString(), abbr + ".parentID = -7");
  });
  // Without this count, a schema whose parents were all null would pass with the parent checks
  // never run.
  EXPECT_EQ(children, 25);
}

TEST(TableRegistry, LookupsByTableClass) {
  EXPECT_EQ(DbRow::GetTableAbbr<DbProjectMaster>(), "pm5");
  EXPECT_EQ(DbRow::GetTableAbbr<DbMemberData>(), "md");

  struct KeyCase {
    ColumnInfo actual;
    std::string expected;
  };
  // The three keys have different column names, so a lookup that assumed rowID would fail on the
  // first two.
  for (const auto& [actual, expected] :
       {KeyCase{DbRow::GetPKey<DbMemberRoleMaster>(), "mrm.memberRoleID"},
        KeyCase{DbRow::GetPKey<DbMemberData>(), "md.member"}, KeyCase{DbRow::GetPKey<DbZipCodes>(), "zc.rowID"}}) {
    EXPECT_EQ(actual.ToString(), expected);
    EXPECT_EQ(actual.Type(), ChangedEventType::Object);
  }

  EXPECT_EQ(DbRow::GetParentCondition<DbProjectActivity>(12)->ToString(), "pa.parentID = 12");
  EXPECT_EQ(DbRow::GetParentCondition<DbMemberEmails>(4201)->ToString(), "me.parentID = 4201");
  EXPECT_EQ(DbMemberAddresses::GetParentCondition()->ToString(), "ma.parentID = mrm.memberRoleID");
  EXPECT_EQ(DbMemberAddresses::GetParentCondition(4200)->ToString(), "ma.parentID = 4200");
  EXPECT_EQ(DbRow::GetPKeyCondition<DbStatusMaster>(2)->ToString(), "sm4.rowID = 2");
  EXPECT_EQ(DbDated::GetLastUpdatedColumn<DbProjectMaster>(), "pm5.lastUpdated");
}

TEST(TableRegistry, ClassesOutsideTheRegistryAreNotFound) {
  // These calls compile for classes without an entry too, so a missing registration shows only at
  // run time, as this exception.
  EXPECT_THROW((void)DbRow::GetTableAbbr<DbRowSerial>(), Platform::KeyNotFoundException);
  EXPECT_THROW((void)DbRow::GetTableAbbr<DbRow>(), Platform::KeyNotFoundException);
  EXPECT_THROW((void)DbRow::GetPKey<DbProjectMasterBase>(), Platform::KeyNotFoundException);
  EXPECT_THROW((void)DbRow::GetPKeyCondition<DbRowSerial>(1), Platform::KeyNotFoundException);
  EXPECT_THROW((void)DbRow::GetParentCondition<DbRowSerial>(1), Platform::KeyNotFoundException);
  // Written out instead of EXPECT_THROW because the message is compared as well; it gives the
  // class name without its namespace.
  try {
    (void)DbRow::GetTableInfo(typeid(DbRowSerial));
    FAIL();
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_STREQ(e.what(), "The given key 'DbRowSerial' was not present in the dictionary.");
  }
  // A table without a parent has no parent function.
  EXPECT_THROW((void)DbRow::GetParentCondition<DbProjectMaster>(1), Platform::InvalidOperationException);
  EXPECT_EQ(DbRow::Info().size(), 50u);  // unchanged by the failed lookups
}

TEST(TableRegistry, KeyConditionOfARow) {
  auto role = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  role->SetMemberRoleID(4201);
  EXPECT_EQ(role->GetPKeyCondition()->ToString(), "mrm.memberRoleID = 4201");
  role->SetMemberRoleID(-100);
  EXPECT_EQ(role->GetPKeyCondition()->ToString(), "mrm.memberRoleID = -100");

  auto email = DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Active);
  // The row has no key until SetRowID is called, and a condition on an unset key is refused
  // instead of built. After 77 is set, the same row answers.
  EXPECT_THROW((void)email->GetPKeyCondition(), Platform::InvalidOperationException);
  email->SetRowID(77);
  EXPECT_EQ(email->GetPKeyCondition()->ToString(), "me.rowID = 77");
}

}  // namespace
}  // namespace Kelvora::Client::Tables

// Member accounts and roles against the test service: an account with a password verifier and
// its roles inserted and read back by another client, a new password set on the live account,
// and the role queries run as searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/PasswordVerifier.h"
#include "Kelvora.Client/Utilities.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/SyncWait.h"
#include "tests/Integration/ServiceTestSupport.h"

namespace Kelvora::Client {
namespace {

using namespace ServiceTesting;

using namespace std::chrono_literals;
using Tables::DbMemberData;
using Tables::DbMemberEmails;
using Tables::DbMemberPhones;
using Tables::DbMemberRoleMaster;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class MembersService : public ServiceTest {
 protected:
  static std::shared_ptr<DbMemberData> NewAccount(const std::string& password) {
    auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
    account->SetMembershipType(1);
    account->SetRoleQuantity(2);
    account->SetPassword(password);
    return account;
  }
  // A role made before its member number is known, keyed once the account is inserted.
  static std::shared_ptr<DbMemberRoleMaster> NewRole(KelvoraClient& client, std::int64_t member, std::int32_t index,
                                                     std::string name) {
    auto role = DbMemberRoleMaster::Create(client, DbMemberRoleMaster::None, DbStatusMasterKeys::Active);
    role->SetMemberRoleID(DbMemberRoleMaster::CreateID(member, index));
    role->SetRoleName(std::move(name));
    role->SetFirstName("Ana");
    role->SetLastName("O'Brien");
    role->SetPermissionsID(5);
    return role;
  }
};

TEST_F(MembersService, AccountAndRolesInsertedAndReadBack) {
  KelvoraClient writer(BaseUrl());
  auto account = NewAccount("s3cret pass");
  Wait(writer.Insert(account));
  const std::int64_t member = account->RowID();
  EXPECT_GT(member, 0);
  auto first = NewRole(writer, member, 0, "Personal");
  auto second = NewRole(writer, member, 1, "Work");
  Wait(writer.Insert(first));
  Wait(writer.Insert(second));
  EXPECT_TRUE(first->DbListsCreated());
  // A role owns its permission set: one without it is refused before anything is sent.
  auto unset = NewRole(writer, member, 2, "Unset");
  unset->SetPermissionsID(0);
  EXPECT_THROW(Wait(writer.Insert(unset)), Platform::ArgumentException);
  // Another member's role, which the role query must not select.
  Wait(writer.Insert(NewRole(writer, member + 1, 0, "Other")));

  KelvoraClient reader(BaseUrl());
  auto read = Wait(reader.GetRow<DbMemberData>(member));
  auto sent = Columns(*account);
  auto kept = Columns(*read);
  sent.erase("memberSince");  // the service keeps whole seconds
  kept.erase("memberSince");
  // The empty text of "no temporary password" travels as NULL.
  EXPECT_EQ(sent["temporaryPassword"], "");
  EXPECT_TRUE(kept["temporaryPassword"].is_null());
  sent.erase("temporaryPassword");
  kept.erase("temporaryPassword");
  EXPECT_EQ(kept, sent);
  EXPECT_TRUE(read->CheckPassword("s3cret pass"));
  EXPECT_FALSE(read->CheckPassword("s3cret"));

  auto roles = Wait(
      reader.SearchRows<DbMemberRoleMaster>(WhereQuery::From(DbMemberData::GetRoleQuery(member, ConditionOp::Equal))));
  ASSERT_EQ(roles.size(), 2u);
  std::sort(roles.begin(), roles.end(),
            [](const auto& a, const auto& b) { return a->MemberRoleID() < b->MemberRoleID(); });
  EXPECT_EQ(roles[0]->MemberRoleID(), member * 100);
  EXPECT_EQ(roles[1]->MemberRoleID(), member * 100 + 1);
  EXPECT_EQ(roles[1]->GetMember(), member);
  EXPECT_EQ(roles[1]->GetRoleIndex(), 1);
  EXPECT_EQ(roles[1]->RoleName(), "Work");
  EXPECT_EQ(roles[0]->LastName(), "O'Brien");

  // The join: accounts that have a role named "Work".
  auto withWork = Wait(reader.SearchRows<DbMemberData>(
      DbMemberData::GetRoleQuery() &
      Condition::Make(DbMemberRoleMaster::RoleNameColumn(), Utilities::ToSqlString("Work"), ConditionOp::Equal)));
  ASSERT_EQ(withWork.size(), 1u);
  EXPECT_EQ(withWork[0]->RowID(), member);

  // The join alone: accounts that have an active role (this one and the other member's).
  auto withRoles = Wait(reader.SearchRows<DbMemberData>(WhereQuery::From(DbMemberData::GetRoleQuery())));
  std::vector<std::int64_t> members;
  for (const auto& row : withRoles) members.push_back(row->RowID());
  EXPECT_NE(std::find(members.begin(), members.end(), member), members.end());
}

TEST_F(MembersService, NewPasswordOnTheLiveAccountReachesTheService) {
  KelvoraClient writer(BaseUrl());
  auto account = NewAccount("old password");
  account->SetTemporaryPassword(Tables::PasswordVerifier::Create("temp", Tables::PasswordVerifier::MinIterations));
  Wait(writer.Insert(account));

  KelvoraClient reader(BaseUrl());
  auto before = Wait(reader.GetRow<DbMemberData>(account->RowID()));
  EXPECT_TRUE(before->CheckPassword("temp"));

  account->SetPassword("new password");
  const auto failures = Wait(writer.WaitUntilFinished());
  EXPECT_TRUE(failures.empty());

  auto after = Wait(reader.GetRow<DbMemberData>(account->RowID()));
  EXPECT_EQ(after->PasswordHash(), account->PasswordHash());
  EXPECT_TRUE(!after->TemporaryPassword() || after->TemporaryPassword()->empty());
  EXPECT_TRUE(after->CheckPassword("new password"));
  EXPECT_FALSE(after->CheckPassword("old password"));
  EXPECT_FALSE(after->CheckPassword("temp"));
}

// A role inserted with an e-mail cached in its list: the child follows it to the service and
// the role's counter there counts it.
template <typename Emails>
void ExpectCachedChildInsertedWithTheRole(const std::string& baseUrl) {
  KelvoraClient writer(baseUrl);
  auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(77, 0), DbStatusMasterKeys::Active);
  role->SetPermissionsID(5);
  auto email = DbRow::Create<Emails>(DbStatusMasterKeys::Active);
  email->SetEmail(std::string("role@example.org"));
  Wait(role->template MemberEmailsList<Emails>()->Add(email));
  Wait(writer.Insert(role));
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  KelvoraClient reader(baseUrl);
  auto read = Wait(reader.GetRow<DbMemberRoleMaster>(role->MemberRoleID()));
  EXPECT_EQ(read->MemberEmailsCount(), 1);
  auto emails = Wait(reader.SearchRows<Emails>(WhereQuery::From(Emails::GetParentCondition(role->MemberRoleID()))));
  ASSERT_EQ(emails.size(), 1u);
  EXPECT_EQ(emails[0]->Email(), "role@example.org");
}

TEST_F(MembersService, ChildCachedInARoleListIsInsertedAfterTheRole) {
  ExpectCachedChildInsertedWithTheRole<DbMemberEmails>(BaseUrl());
}

// The full number written by the device and the same number computed by the server over the
// stored columns select the same row, with and without a country prefix (a missing or empty
// prefix is stored as NULL).
TEST_F(MembersService, FullNumberColumnsMatchAStoredNumber) {
  KelvoraClient writer(BaseUrl());
  auto account = NewAccount("phone owner");
  Wait(writer.Insert(account));
  auto role = NewRole(writer, account->RowID(), 0, "Personal");
  Wait(writer.Insert(role));
  const auto makePhone = [](std::optional<std::string> prefix, std::string area, std::string number) {
    auto phone = DbRow::Create<DbMemberPhones>(DbStatusMasterKeys::Active);
    phone->SetPhonePrefixCode(std::move(prefix));
    phone->SetAreaCode(std::move(area));
    phone->SetPhoneNumber(std::move(number));
    return phone;
  };
  const std::vector<std::shared_ptr<DbMemberPhones>> phones = {
      makePhone("49", "30", "1234567"),
      makePhone("1", "212", "5550100"),
      makePhone(std::nullopt, "40", "7654321"),
      makePhone(std::string(), "89", "1112223"),
  };
  for (const auto& phone : phones) Wait(role->MemberPhonesList()->Add(phone));
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  KelvoraClient reader(BaseUrl());
  for (const auto& [index, expected] :
       std::vector<std::pair<std::size_t, std::string>>{{0, "+49301234567"}, {2, "+407654321"}, {3, "+891112223"}}) {
    SCOPED_TRACE(expected);
    const auto& phone = phones[index];
    ASSERT_EQ(phone->ToNumberString(), expected);
    auto found = Wait(reader.SearchRows<DbMemberPhones>(WhereQuery::From(Condition::Make(
        DbMemberPhones::FullNumberColumns(), Utilities::ToSqlString(phone->ToNumberString()), ConditionOp::Equal))));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->RowID(), phone->RowID());
    EXPECT_EQ(found[0]->ToNumberString(), expected);
  }
}

}  // namespace
}  // namespace Kelvora::Client

// Member accounts and roles against the test service: an account with a password verifier and
// its roles inserted and read back by another client, a new password set on the live account,
// and the role queries run as searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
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
  if constexpr (!DbListChild<DbMemberEmails>) {
    GTEST_SKIP() << "the member e-mail class is not a child row yet";
  } else {
    ExpectCachedChildInsertedWithTheRole<DbMemberEmails>(BaseUrl());
  }
}

// The full number written by the device and the same number computed by the server over the
// stored columns select the same row.
TEST_F(MembersService, FullNumberColumnsMatchAStoredNumber) {
  KelvoraClient writer(BaseUrl());
  auto account = NewAccount("phone owner");
  Wait(writer.Insert(account));
  auto role = NewRole(writer, account->RowID(), 0, "Personal");
  Wait(writer.Insert(role));
  auto phone = DbRow::Create<DbMemberPhones>(DbStatusMasterKeys::Active);
  phone->SetPhonePrefixCode(std::string("49"));
  phone->SetAreaCode(std::string("30"));
  phone->SetPhoneNumber(std::string("1234567"));
  auto other = DbRow::Create<DbMemberPhones>(DbStatusMasterKeys::Active);
  other->SetPhonePrefixCode(std::string("1"));
  other->SetAreaCode(std::string("212"));
  other->SetPhoneNumber(std::string("5550100"));
  Wait(role->MemberPhonesList()->Add(phone));
  Wait(role->MemberPhonesList()->Add(other));
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  ASSERT_EQ(phone->ToNumberString(), "+49301234567");

  KelvoraClient reader(BaseUrl());
  auto found = Wait(reader.SearchRows<DbMemberPhones>(WhereQuery::From(Condition::Make(
      DbMemberPhones::FullNumberColumns(), Utilities::ToSqlString(phone->ToNumberString()), ConditionOp::Equal))));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->RowID(), phone->RowID());
  EXPECT_EQ(found[0]->ToNumberString(), "+49301234567");
}

}  // namespace
}  // namespace Kelvora::Client

// KelvoraClient against the test service: insert and read back with a second client, edits
// seen by another client after Update, cached searches, counts, column searches and e-mail.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/SyncWait.h"
#include "tests/Integration/ServiceTestSupport.h"
#include "tests/Kelvora.Client/MapRowCache.h"

namespace Kelvora::Client {
namespace {

using namespace ServiceTesting;

using namespace std::chrono_literals;
using Tables::DbMemberEmails;
using Tables::DbMemberRoleMaster;

// Exercises the client's calls end to end, with one client writing and a second one reading so
// that results come from the service and not from shared objects. Calls are asynchronous, and Wait
// blocks for the result or rethrows the failure. Inserts are awaited one by one, parent before
// child, because the service enforces the foreign key. Edits to inserted rows are sent by the
// setters themselves, so a test waits for the writer to finish before the reader looks.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class KelvoraClientService : public ServiceTest {
 protected:
  // The caller picks the key. Tests use separate ones (420100, 420200, 420300), so a search by
  // parent finds just the rows of its own test.
  static std::shared_ptr<DbMemberRoleMaster> NewRole(std::int64_t id) {
    auto role = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
    role->SetMemberRoleID(id);
    role->SetFirstName("Ana");
    // Quotes and dollar signs, like the umlauts below, must survive the round trip unchanged; the
    // column comparison would show any damage.
    role->SetLastName("O'Brien $$ \"quoted\"");
    role->SetEmail("ana@example.org");
    role->SetRoleName("Main");
    role->SetTagLine("Grüße");
    role->SetPermissionsID(5);
    return role;
  }
  // No row key is set here: rows get theirs through the insert.
  static std::shared_ptr<DbMemberEmails> NewEmail(std::int64_t parent, std::int32_t num, std::string address) {
    auto email = DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Active);
    email->SetParentID(parent);
    email->SetNum(num);
    email->SetEmail(std::move(address));
    return email;
  }
};

TEST_F(KelvoraClientService, InsertedParentAndChildrenReadBackByAnotherClient) {
  KelvoraClient writer(BaseUrl());
  auto role = NewRole(420100);
  Wait(writer.Insert(role));
  std::vector<std::shared_ptr<DbMemberEmails>> emails = {NewEmail(420100, 1, "a@example.org"),
                                                         NewEmail(420100, 2, "b@example.org")};
  for (const auto& email : emails) Wait(writer.Insert(email));
  EXPECT_NE(emails[0]->RowID(), emails[1]->RowID());

  KelvoraClient reader(BaseUrl());
  auto readRole = Wait(reader.GetRow<DbMemberRoleMaster>(420100));
  auto roleJson = Columns(*role);
  auto readJson = Columns(*readRole);
  // The service keeps whole seconds of the last-updated time.
  const auto sent = role->LastUpdated().ToUniversalTime();
  // Both times are converted to universal time so that a zone offset cannot count as a difference.
  // Sent at 5.7 seconds and kept as 5, they differ by 0.7, which is under the limit of 1.
  const auto kept = readRole->LastUpdated().ToUniversalTime();
  EXPECT_LT(std::abs((sent - kept).TotalSeconds()), 1.0);
  // The two time columns are taken out of both sides, since a lost fraction of a second would make
  // the exact comparison fail.
  roleJson.erase("lastUpdated");
  readJson.erase("lastUpdated");
  roleJson.erase("created");
  readJson.erase("created");
  EXPECT_EQ(readJson, roleJson);

  auto readEmails =
      Wait(reader.SearchRows<DbMemberEmails>(WhereQuery::From(DbMemberEmails::GetParentCondition(420100))));
  ASSERT_EQ(readEmails.size(), 2u);
  // The search promises no order, so the rows are sorted by number to line up with the inserted
  // ones, 1 then 2.
  std::sort(readEmails.begin(), readEmails.end(), [](auto& a, auto& b) { return a->Num() < b->Num(); });
  for (std::size_t i = 0; i < emails.size(); ++i) EXPECT_EQ(Columns(*readEmails[i]), Columns(*emails[i]));

  EXPECT_EQ(Wait(reader.CountRows<DbMemberEmails>(WhereQuery::From(DbMemberEmails::GetParentCondition(420100)))), 2);
  auto parts = Wait(reader.SearchColumns(WhereQuery::From(DbMemberEmails::GetParentCondition(420100)), true,
                                         {DbMemberEmails::EmailColumn(), DbMemberEmails::NumColumn()}));
  ASSERT_EQ(parts.size(), 2u);
  // Either address may come first, so only their common ending is checked.
  EXPECT_TRUE(parts[0].Get<std::string>(DbMemberEmails::EmailColumn()).ends_with("@example.org"));
}

TEST_F(KelvoraClientService, AnEditOnOneClientShowsOnTheOtherAfterUpdate) {
  KelvoraClient writer(BaseUrl());
  Wait(writer.Insert(NewRole(420200)));
  auto email = NewEmail(420200, 1, "old@example.org");
  Wait(writer.Insert(email));

  KelvoraClient reader(BaseUrl());
  Platform::DateTime now = Platform::DateTime::Now();
  std::mutex clockMutex;
  // The reader's clock is replaced by a variable that the test moves, so no real waiting is
  // needed. The mutex allows the client to read it from another thread.
  reader.SetClock([&] {
    std::lock_guard lock(clockMutex);
    return now;
  });
  auto seen = Wait(reader.GetRow<DbMemberEmails>(email->RowID()));

  email->SetEmail("new@example.org");
  email->SetNum(7);
  // An empty result means that none of the pending writes failed.
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  Wait(reader.Update(seen));
  EXPECT_EQ(seen->Email(), "old@example.org") << "loaded just now: not refreshed";
  {
    std::lock_guard lock(clockMutex);
    // At age 0 the row was left alone; at 31 seconds it is fetched again, so the refresh interval
    // lies between the two.
    now = now.AddSeconds(31);
  }
  Wait(reader.Update(seen));
  // Update fills the object already held; no new one is returned.
  EXPECT_EQ(seen->Email(), "new@example.org");
  EXPECT_EQ(seen->Num(), 7);
  EXPECT_EQ(reader.CurrentTasks(), 0);
}

TEST_F(KelvoraClientService, ACachedTableGivesOneObjectPerKey) {
  KelvoraClient writer(BaseUrl());
  Wait(writer.Insert(NewRole(420300)));
  auto email = NewEmail(420300, 1, "first@example.org");
  Wait(writer.Insert(email));

  KelvoraClient reader(BaseUrl());
  // The cache is added before the first search, so that the first result is already kept in it.
  reader.AddRowCache<DbMemberEmails>(std::make_shared<Testing::MapRowCache>());
  auto query = WhereQuery::From(DbMemberEmails::GetParentCondition(420300));
  auto first = Wait(reader.SearchRows<DbMemberEmails>(query));
  email->SetEmail("second@example.org");
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  auto second = Wait(reader.SearchRows<DbMemberEmails>(query));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // This compares pointers: the second search returns the same object with its values renewed,
  // without the clock being moved.
  EXPECT_EQ(first[0], second[0]);
  EXPECT_EQ(second[0]->Email(), "second@example.org");
  EXPECT_EQ(Wait(reader.GetRow<DbMemberEmails>(email->RowID())), first[0]);
}

TEST_F(KelvoraClientService, FailuresOfTheServiceReachTheCaller) {
  KelvoraClient client(BaseUrl());
  EXPECT_THROW(Wait(client.GetRow<DbMemberEmails>(999999)), Platform::KeyNotFoundException);
  // A child whose parent does not exist violates the foreign key: the insert fails, nothing changes.
  auto orphan = NewEmail(1, 1, "x@example.org");
  EXPECT_THROW(Wait(client.Insert(orphan)), HttpRequestException);
  EXPECT_FALSE(orphan->FireEvents());
  // A failed call must also leave the task count, or waiting for zero would never end.
  EXPECT_EQ(client.CurrentTasks(), 0);
}

TEST_F(KelvoraClientService, SendEmailReachesTheService) {
  KelvoraClient client(BaseUrl());
  Core::EmailInfo info(Core::SendEmailType::Meeting, "ana@example.org");
  info.data[Core::EmailData::ToName] = "Ana";
  Wait(client.SendEmail(info));
  const auto emails = DevService::Testing::DevServiceEnvironment::Instance().Emails();
  // Exactly one mail is expected, so the environment must hold none from another test.
  ASSERT_EQ(emails.size(), 1u);
  EXPECT_NE(emails[0].find("ana@example.org"), std::string::npos);
}

}  // namespace
}  // namespace Kelvora::Client

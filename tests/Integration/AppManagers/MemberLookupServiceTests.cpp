// Member-row lookups against the test service: one object for one key looked up by two threads at
// once, failures stored nowhere, and a role's pending requests and suggestions loaded together
// in list order with a dangling index row skipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// Initialising this namespace-scope pointer runs Register() before main starts the tests. Nothing
// reads the pointer afterwards, hence maybe_unused.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// Rows are written through writer and read back through the client of database, so what a test
// looks up has to come from the service and not from the object it has just built.
class MemberLookup : public ManagerServiceTest {
 protected:
  MemberLookup() : database(NewStart()), members(database->Client()) {}

  std::shared_ptr<DbMemberRoleMaster> InsertRole(std::int64_t member) {
    auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(member, 0), DbStatusMasterKeys::Active);
    role->SetPermissionsID(5);
    Wait(writer.Insert(role));
    return role;
  }
  // The id is read after the insert has been awaited, because callers put it into index rows as
  // the key of a stored request.
  std::int64_t InsertRequest(const std::string& why, DbStatusMasterKeys status) {
    auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(status);
    // Both ids are the same for every request. What ties a request to the role under test is the
    // index row that the test adds to the role's list.
    request->SetRequesterMRID(7700);
    request->SetRequesteeMRID(7800);
    request->SetWhyConnect(why);
    Wait(writer.Insert(request));
    return request->RowID();
  }
  // Keeps the order of the rows, so a caller can check list order, and turns a missing text into
  // "" so that such a row still shows up in the comparison.
  static std::vector<std::string> Why(const std::vector<std::shared_ptr<DbRequestedConnectionsMaster>>& rows) {
    std::vector<std::string> texts;
    for (const auto& row : rows) texts.push_back(row->WhyConnect().value_or(""));
    return texts;
  }

  // Must stay declared before members: fields are initialised in declaration order, and the
  // manager is built from this object's client.
  std::shared_ptr<AppManager::DatabaseManager> database;
  AppManager::MemberManager members;
};

TEST_F(MemberLookup, TwoThreadsAskingForOneUncachedKeyGetOneObject) {
  const auto id = InsertRole(77)->MemberRoleID();
  Data::RowMap<DbMemberRoleMaster> roles;
  std::shared_ptr<DbMemberRoleMaster> first;
  std::shared_ptr<DbMemberRoleMaster> second;
  // Each thread writes its own variable and the map is the one object they both change, so the two
  // lookups may overlap freely.
  std::thread a([&] { first = Wait(members.GetRow(roles, id)); });
  std::thread b([&] { second = Wait(members.GetRow(roles, id)); });
  // Both joins come before the first read of first and second; without them the checks would race
  // with the threads' writes.
  a.join();
  b.join();
  ASSERT_NE(first, nullptr);
  // Comparing shared pointers compares addresses, so two equal copies of the row would fail here.
  EXPECT_EQ(first, second);
  EXPECT_EQ(roles.TryGet(id), first);
  EXPECT_EQ(roles.Count(), 1U);

  // Cached: answered without a request.
  const auto before = transport->Reads();
  EXPECT_EQ(Wait(members.GetRow(roles, id)), first);
  EXPECT_EQ(transport->Reads(), before);
}

TEST_F(MemberLookup, AMissingOrInactiveRowFailsAndIsNotStored) {
  const auto role = InsertRole(78);
  role->SetStatus(DbStatusMasterKeys::Inactive);
  // The status change has to reach the service before the lookups run, or the role could still be
  // found active. An empty result means that no write failed.
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  Data::RowMap<DbMemberRoleMaster> roles;
  // The explicit int64_t gives both list elements one type, which the loop's deduction needs.
  // 99900 is the id of a role that was never inserted.
  for (const std::int64_t id : {role->MemberRoleID(), std::int64_t{99900}}) {
    try {
      Wait(members.GetRow(roles, id));
      // Records the failure without leaving the loop, so the second id is still tried.
      ADD_FAILURE() << id << " was found";
    } catch (const Platform::KeyNotFoundException& e) {
      // The text is the same for both ids: a caller cannot tell an inactive row from an absent
      // one.
      EXPECT_STREQ(e.what(), "A DbMemberRoleMaster with the given pKey was not found.");
    }
  }
  EXPECT_EQ(roles.Count(), 0U);
}

TEST_F(MemberLookup, PendingListsLoadTogetherInListOrderAndSkipADanglingRow) {
  const auto role = InsertRole(79);
  const auto firstRequest = InsertRequest("first", DbStatusMasterKeys::Sent);
  const auto cancelled = InsertRequest("cancelled", DbStatusMasterKeys::Canceled);
  const auto secondRequest = InsertRequest("second", DbStatusMasterKeys::Sent);
  const auto withdrawn = InsertRequest("withdrawn", DbStatusMasterKeys::Sent);
  // In list order: first, a row whose request was cancelled (the cancel stopped before its index
  // row), a row pointing at no request, second, and an index row no longer pending.
  for (const auto& [pendID, status] :
       std::vector<std::pair<std::int64_t, DbStatusMasterKeys>>{{firstRequest, DbStatusMasterKeys::Sent},
                                                                {cancelled, DbStatusMasterKeys::Sent},
                                                                {987654, DbStatusMasterKeys::Sent},
                                                                {secondRequest, DbStatusMasterKeys::Sent},
                                                                {withdrawn, DbStatusMasterKeys::Canceled}}) {
    // Each Add is awaited before the next one starts, which fixes the list order that the result
    // is compared with.
    Wait(role->MemRequestedConnectionInList()->Add(DbMemRequestedConnectionIn::Create(pendID, status)));
  }
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  auto read = Wait(database->Client()->GetRow<DbMemberRoleMaster>(role->MemberRoleID()));
  auto list = read->MemRequestedConnectionInList();
  Wait(list->TypedGetActive());  // the list is loaded; only the request loads remain
  // Every request load is on its way before the first is answered.
  const std::string requests = "\"" + Client::RowType::Of<DbRequestedConnectionsMaster>().Abbr() + "\"";
  // The predicate keeps its own copy of the quoted abbreviation, since the transport calls it
  // later for each request. Requests without that text in their body pass through.
  transport->Hold([requests](const Client::HttpRequest& r) { return r.Body.find(requests) != std::string::npos; });
  auto loading = members.GetReq(list);
  // Four of the five index rows lead to a load: first, cancelled, 987654 and second. The withdrawn
  // one is Canceled in the index itself and is left out. Loads made one after another would never
  // have four waiting at once.
  const bool together = transport->WaitHeld(4);
  // Released before the assertion, because a failing ASSERT returns from the test and would leave
  // the requests held.
  transport->Release();
  ASSERT_TRUE(together);
  // The cancelled request does exist as a row, but its status is not an active one, so it is
  // dropped just like the id that has no row.
  EXPECT_THAT(Why(Wait(std::move(loading))), ElementsAre("first", "second"));
  driver.Step();  // the log delivers its messages in the frame
  // The order is left open because the loads run side by side. The withdrawn index row gives no
  // warning, as its request is not looked up.
  EXPECT_THAT(log.Warnings(), UnorderedElementsAre(HasSubstr("its DbRequestedConnectionsMaster " +
                                                             std::to_string(cancelled) + " is missing"),
                                                   HasSubstr("its DbRequestedConnectionsMaster 987654 is missing")));
}

TEST_F(MemberLookup, PendingSuggestionsOfAnOutgoingList) {
  const auto role = InsertRole(80);
  auto suggestion = Client::DbRow::Create<DbSuggestedConnectionsMaster>(DbStatusMasterKeys::Sent);
  suggestion->SetSuggesterMRID(role->MemberRoleID());
  suggestion->SetSuggestee1MRID(8100);
  suggestion->SetSuggestee2MRID(8200);
  Wait(writer.Insert(suggestion));
  // The suggestion is inserted first because the index row needs its id as key.
  Wait(role->MemSuggestedConnectionOutList()->Add(
      DbMemSuggestedConnectionOut::Create(suggestion->RowID(), DbStatusMasterKeys::Sent)));
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  auto read = Wait(database->Client()->GetRow<DbMemberRoleMaster>(role->MemberRoleID()));
  const auto found = Wait(members.GetSug(read->MemSuggestedConnectionOutList()));
  // Has to stop the test on a mismatch, since the next line indexes the first element.
  ASSERT_EQ(found.size(), 1U);
  // Compared by id and not by pointer: suggestion is the writer's object, while the found one was
  // loaded by the other client.
  EXPECT_EQ(found[0]->RowID(), suggestion->RowID());
}

}  // namespace
}  // namespace Kelvora::App::Testing

// Connection requests against the test service: a request inserted with its index rows on the
// requester's and the requestee's roles, each side finding the request through its own list,
// and a deep copy inserted as a request of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/IDbMemPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Platform/Async/SyncWait.h"
#include "tests/Integration/ServiceTestSupport.h"

namespace Kelvora::Client {
namespace {

using namespace ServiceTesting;

using namespace std::chrono_literals;
using Tables::DbMemberRoleMaster;
using Tables::DbMemRequestedConnectionIn;
using Tables::DbMemRequestedConnectionOut;
using Tables::DbRequestedConnectionsMaster;

// Follows a connection request from insert to lookup. The request row holds the details, while a
// small index row on each role holds just the request's key, so a reader goes from role to list to
// index row to request. Order matters when writing: the roles and the request are inserted first,
// because the index rows hang on the roles and need the key that the request gets on insert. As in
// a real exchange, reading is done by a second client that shares no objects with the writer.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class ConnectionsService : public ServiceTest {
 protected:
  // The role key is derived from the member number and 0, so tests ask the role for MemberRoleID
  // and do not use 77 or 78 as keys.
  static std::shared_ptr<DbMemberRoleMaster> NewRole(KelvoraClient& client, std::int64_t member) {
    auto role = DbMemberRoleMaster::Create(client, DbMemberRoleMaster::CreateID(member, 0), DbStatusMasterKeys::Active);
    role->SetPermissionsID(5);
    return role;
  }
  // The ids are taken as given; the copy test passes 7700 and 7800 without inserting such roles.
  static std::shared_ptr<DbRequestedConnectionsMaster> NewRequest(std::int64_t from, std::int64_t to) {
    auto request = DbRow::Create<DbRequestedConnectionsMaster>(DbStatusMasterKeys::Active);
    request->SetRequesterMRID(from);
    request->SetRequesteeMRID(to);
    request->SetWhyConnect("we met at the fair");
    // The spheres are added before the insert, so they travel with the row. Their order, 7 then
    // 12, is part of what the tests compare.
    request->SphereList()->Add(7);
    request->SphereList()->Add(12);
    // A request carries three statuses, one for each side and one for itself, and all start as
    // Sent.
    request->SetRequesterStatus(DbStatusMasterKeys::Sent);
    request->SetRequesteeStatus(DbStatusMasterKeys::Sent);
    request->SetStatus(DbStatusMasterKeys::Sent);
    return request;
  }
  // The requests that a role's list of index rows points at, read by key.
  template <typename Index>
  static std::vector<std::shared_ptr<DbRequestedConnectionsMaster>> Pending(
      KelvoraClient& client, const std::shared_ptr<DbList<Index>>& list) {
    std::vector<std::shared_ptr<DbRequestedConnectionsMaster>> requests;
    // Index rows with status Sent are among those returned here, so a pending request counts as
    // active.
    for (const auto& row : Wait(list->TypedGetActive())) {
      // Incoming and outgoing index rows share this interface, which lets one template serve both
      // lists.
      const IDbMemPendConnection& pending = *row;
      // Each request is read with a call of its own, one after the other, so the results keep the
      // order of the list.
      requests.push_back(Wait(client.GetRow<DbRequestedConnectionsMaster>(pending.PendID())));
    }
    return requests;
  }
};

TEST_F(ConnectionsService, RequestIsFoundFromBothSidesThroughItsIndexRows) {
  KelvoraClient writer(BaseUrl());
  auto requester = NewRole(writer, 77);
  auto requestee = NewRole(writer, 78);
  Wait(writer.Insert(requester));
  Wait(writer.Insert(requestee));
  auto request = NewRequest(requester->MemberRoleID(), requestee->MemberRoleID());
  Wait(writer.Insert(request));
  // The index rows below are made from this key, so the test stops here if the insert did not set
  // it.
  ASSERT_TRUE(request->PKeySet());
  // The sides cross over: the requestee gets the incoming row and the requester the outgoing one,
  // both with the same request key.
  Wait(requestee->MemRequestedConnectionInList()->Add(
      DbMemRequestedConnectionIn::Create(request->RowID(), DbStatusMasterKeys::Sent)));
  Wait(requester->MemRequestedConnectionOutList()->Add(
      DbMemRequestedConnectionOut::Create(request->RowID(), DbStatusMasterKeys::Sent)));
  // Adding to a list also affects the count on its role, so all pending writes must be out before
  // the reader loads the roles.
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  KelvoraClient reader(BaseUrl());
  auto readRequestee = Wait(reader.GetRow<DbMemberRoleMaster>(requestee->MemberRoleID()));
  auto readRequester = Wait(reader.GetRow<DbMemberRoleMaster>(requester->MemberRoleID()));
  ASSERT_NE(readRequestee->MemRequestedConnectionInList(), nullptr);
  // The counts come with the role row itself, before any index row is loaded.
  EXPECT_EQ(readRequestee->MemRequestedConnectionInCount(), 1);
  EXPECT_EQ(readRequester->MemRequestedConnectionOutCount(), 1);
  const auto incoming = Pending(reader, readRequestee->MemRequestedConnectionInList());
  const auto outgoing = Pending(reader, readRequester->MemRequestedConnectionOutList());
  ASSERT_EQ(incoming.size(), 1u);
  ASSERT_EQ(outgoing.size(), 1u);
  // Both paths must end at the same request, not at two rows with equal contents.
  EXPECT_EQ(incoming[0]->RowID(), request->RowID());
  EXPECT_EQ(outgoing[0]->RowID(), request->RowID());
  EXPECT_EQ(incoming[0]->RequesterMRID(), requester->MemberRoleID());
  EXPECT_EQ(incoming[0]->RequesteeStatus(), DbStatusMasterKeys::Sent);
  EXPECT_EQ(incoming[0]->SphereList()->Snapshot(), (std::vector<std::int64_t>{7, 12}));
  EXPECT_EQ(incoming[0]->WhyConnect(), "we met at the fair");
  // The requester's side has no incoming request and the requestee's no outgoing one.
  EXPECT_TRUE(Wait(readRequester->MemRequestedConnectionInList()->TypedGetActive()).empty());
  EXPECT_TRUE(Wait(readRequestee->MemRequestedConnectionOutList()->TypedGetActive()).empty());
}

TEST_F(ConnectionsService, DeepCopyIsInsertedAsANewRequest) {
  KelvoraClient writer(BaseUrl());
  auto request = NewRequest(7700, 7800);
  Wait(writer.Insert(request));
  // The copy is taken after the original has its key, which is the harder case: the insert must
  // still give the copy a key of its own.
  auto copy = request->DeepCopy();
  // Changed before the insert, so the copy is stored with 7900 from the start.
  copy->SetRequesteeMRID(7900);
  Wait(writer.Insert(copy));
  ASSERT_TRUE(copy->PKeySet());
  EXPECT_NE(copy->RowID(), request->RowID());

  KelvoraClient reader(BaseUrl());
  auto original = Wait(reader.GetRow<DbRequestedConnectionsMaster>(request->RowID()));
  auto copied = Wait(reader.GetRow<DbRequestedConnectionsMaster>(copy->RowID()));
  // The original still reads 7800, so the edit did not reach it through the copy.
  EXPECT_EQ(original->RequesteeMRID(), 7800);
  EXPECT_EQ(copied->RequesteeMRID(), 7900);
  // The sphere list was never set on the copy directly; it came over with DeepCopy.
  EXPECT_EQ(copied->SphereList()->Snapshot(), (std::vector<std::int64_t>{7, 12}));
  EXPECT_EQ(copied->Status(), DbStatusMasterKeys::Sent);
}

}  // namespace
}  // namespace Kelvora::Client

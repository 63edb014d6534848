// The domain operations reach the managers through their slots' interfaces alone: with fakes in
// the member and photo slots, the operations that look up memberships, accounts, roles and
// pending lists, and the one that saves a new photo, are answered by the fakes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "tests/Kelvora.App/ShellTest.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Data::ConnectionType;
using ::testing::Contains;
using ::testing::ElementsAre;

class ExtensionsSlots : public Testing::ShellTest {
 protected:
  ExtensionsSlots() {
    // Signed in: a role of member 50, whose account is of an organisation type.
    me = DbMemberRoleMaster::Create(*client, DbMemberRoleMaster::CreateID(50, 0), DbStatusMasterKeys::Active);
    auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
    account->SetMembershipType(21);
    members->current = me;
    members->accounts[50] = account;
    members->roles[me->MemberRoleID()] = me;
    members->memberships[1] = Membership(1, false);
    members->memberships[21] = Membership(21, true);
  }

  static std::shared_ptr<DbMembershipTypes> Membership(std::int32_t key, bool isOrg) {
    return Testing::ReadRow<DbMembershipTypes>({{"rowID", key}, {"isOrg", isOrg}, {"status", 1}});
  }
  template <typename T>
  T Await(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); });
    return task.Result();
  }

  std::shared_ptr<Client::Testing::FakeTransport> transport = std::make_shared<Client::Testing::FakeTransport>();
  std::shared_ptr<Client::KelvoraClient> client = std::make_shared<Client::KelvoraClient>(transport);
  std::shared_ptr<DbMemberRoleMaster> me;
};

TEST_F(ExtensionsSlots, MembershipsAccountsRolesAndPendingListsComeFromTheMemberSlot) {
  // The kind of a connection: the other side's membership, then the signed-in member's own.
  struct Case {
    std::int32_t target;
    ConnectionType expected;
  };
  for (const auto& c : {Case{21, ConnectionType::AnyToOrg}, Case{1, ConnectionType::OrgToMember}}) {
    auto connection = DbRow::Create<DbMemberConnections>(DbStatusMasterKeys::Active);
    connection->SetToMembershipType(c.target);
    EXPECT_EQ(Extensions::GetConnectionType(*connection), c.expected) << c.target;
  }
  EXPECT_THAT(members->Calls(), ElementsAre("GetMembership:21", "GetMembership:1", "GetMembership:21"));

  // A role's account, the parties of a suggestion and a role's incoming requests.
  EXPECT_EQ(Await(Extensions::GetData(*me)), members->accounts[50]);
  auto other = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  members->roles[6100] = other;
  auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(DbStatusMasterKeys::Sent);
  suggestion->SetSuggesterMRID(me->MemberRoleID());
  suggestion->SetSuggestee1MRID(6100);
  EXPECT_EQ(Await(Extensions::GetSender(*suggestion)), me);
  EXPECT_EQ(Await(Extensions::GetSuggestee1(*suggestion)), other);
  auto request = DbRow::Create<DbRequestedConnectionsMaster>(DbStatusMasterKeys::Sent);
  members->requests[me->MemRequestedConnectionInList().get()] = {request};
  EXPECT_THAT(Await(Extensions::GetReqIn(*me)), ElementsAre(request));
  EXPECT_TRUE(Await(Extensions::GetReqOut(*me)).empty());
  EXPECT_THAT(members->Calls(), Contains("GetRole:6100"));

  // A role the fake does not hold fails as the member manager does.
  suggestion->SetSuggestee2MRID(7200);
  try {
    (void)Await(Extensions::GetSuggestee2(*suggestion));
    ADD_FAILURE() << "no failure";
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_EQ(e.Message(), "No member role with ID 7200 was found.");
  }
}

TEST_F(ExtensionsSlots, ANewPhotoIsSavedThroughThePhotoSlot) {
  // The role is live: the photo row is counted and inserted (as row 9101) before it is saved.
  transport->SetResponder([](const Client::HttpRequest& request) {
    return Client::HttpResponse{200, request.FreshConnection ? "9101" : "0"};
  });
  client->Register(me);
  const auto picture = Platform::Sprite::Create(std::make_shared<Platform::Texture>(4, 3));
  EXPECT_EQ(Await(Extensions::AddPhoto(me, picture)), 9101);

  ASSERT_EQ(photos->saved.size(), 1U);
  const auto& [row, type] = photos->saved[0];
  EXPECT_EQ(row->RowID(), 9101);
  EXPECT_EQ(row->ParentID(), me->MemberRoleID());
  EXPECT_EQ(type, Data::PhotoType::Jpg);
  EXPECT_THAT(photos->Calls(), ElementsAre("SavePhoto:5000/0.jpg"));
  // The fake keeps the picture under the row's storage path, where a later read finds it.
  EXPECT_EQ(Await(AppManager::Photos()->GetPhoto("5000/0.jpg")), picture);
}

}  // namespace
}  // namespace Kelvora::App

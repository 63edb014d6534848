// The generated parents' lists built on first use: none for a row that is only read and
// registered, all of them (and the indexes) together when one is asked for, live when the row
// was registered before.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "ListFixture.h"

namespace Kelvora::Client::Testing {
namespace {

using Tables::DbMemberRoleMaster;

class DbListBuild : public ListFixture {
 protected:
  // A role as read from the service with one active e-mail, registered.
  std::shared_ptr<DbMemberRoleMaster> RegisteredRole() {
    auto role = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
    role->SetMemberRoleID(4200);
    role->SetMemberEmailsCount(1);
    client->Register(role);
    return role;
  }
};

TEST_F(DbListBuild, ARegisteredRoleBuildsNoListUntilAskedThenAllLive) {
  auto role = RegisteredRole();
  EXPECT_TRUE(role->DbListsCreated());
  EXPECT_TRUE(role->BuiltDbLists().empty());

  // Built now, after the registration: live, so the disagreeing counter makes it load.
  service.OnSearch([](const SeenRequest&) {
    return ScriptedService::Ok(R"([{"rowID":7,"parentID":4200,"num":0,"status":1,"email":"a@b.c"}])");
  });
  const auto emails = Wait(role->MemberEmailsList()->TypedGetActive());
  ASSERT_EQ(emails.size(), 1u);
  EXPECT_EQ(emails[0]->DbParent(), role);

  const auto lists = role->BuiltDbLists();
  ASSERT_EQ(lists.size(), 13u);
  EXPECT_EQ(lists, role->GetDbLists());
  EXPECT_EQ(lists[2], std::static_pointer_cast<IDbList>(role->MemberEmailsList()));
  EXPECT_EQ(role->MemberConnectionsByMember()->List(), role->MemberConnectionsList());
  EXPECT_EQ(role->MemberSpheresBySphere()->List(), role->MemberSpheresList());
}

TEST_F(DbListBuild, ListsOfARowNotSetUpStayNullAndNothingIsBuilt) {
  auto role = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  EXPECT_EQ(role->MemberEmailsList(), nullptr);
  EXPECT_EQ(role->MemberConnectionsByMember(), nullptr);
  EXPECT_TRUE(role->GetDbLists().empty());
  role->CreateDbLists(*client);
  EXPECT_TRUE(role->BuiltDbLists().empty());
  ASSERT_NE(role->MemberEmailsList(), nullptr);
  EXPECT_EQ(role->BuiltDbLists().size(), 13u);
}

}  // namespace
}  // namespace Kelvora::Client::Testing

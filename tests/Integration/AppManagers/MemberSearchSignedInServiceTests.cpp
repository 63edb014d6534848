// The active-member search with a signed-in member against the test service: other members'
// roles of status Active only, each part of the condition kept whole, and the cards kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/MemberManager.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Condition;
using Client::ConditionOp;
using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class MemberSearchSignedIn : public SignInTest {
 protected:
  // A role of a new member written by another client, with a profile photo when `album` is given.
  std::int64_t InsertRole(DbStatusMasterKeys status, const std::string& first, const std::string& last,
                          const std::string& album = "") {
    auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(nextMember++, 0), status);
    role->SetPermissionsID(5);
    role->SetFirstName(first);
    role->SetLastName(last);
    Wait(writer.Insert(role));
    if (!album.empty()) {
      auto photo = Client::DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);
      photo->SetPhotoAlbum(album);
      Wait(role->MemberPhotosList()->Add(photo));
      role->SetMemberPhotoID(photo->RowID());
    }
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    return role->MemberRoleID();
  }
  std::int64_t nextMember = 900;
};

std::vector<std::int64_t> Ids(const AppManager::MemberManager::CardList& cards) {
  std::vector<std::int64_t> ids;
  for (const auto& card : cards) ids.push_back(card.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn()));
  return ids;
}

// The caller's condition has an OR, and so has the photo join: were either to absorb the filters
// that follow, the signed-in member's own "Ann", the inactive "Ann" or the pending "Lee" with a
// photo would be found too.
TEST_F(MemberSearchSignedIn, ActiveMembersAreOtherMembersRolesOfStatusActiveOnly) {
  (void)InsertRole(DbStatusMasterKeys::Active, "System", "Images", "Defaults");  // its photo is row 1
  const auto me = NewMember(std::vector<std::string>{"me@example.org", "me.two@example.org"});
  me.roles[1]->SetFirstName("Ann");
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  const auto ann = InsertRole(DbStatusMasterKeys::Active, "Ann", "Park");
  const auto lee = InsertRole(DbStatusMasterKeys::Active, "Bo", "Lee", "Work");
  (void)InsertRole(DbStatusMasterKeys::Inactive, "Ann", "Gone");
  (void)InsertRole(DbStatusMasterKeys::Pending, "Cy", "Lee", "Home");
  (void)InsertRole(DbStatusMasterKeys::Sent, "Ann", "Sent");
  SignIn(me.role);
  transport->Clear();

  const auto text = [](const char* value) { return Client::Utilities::ToSqlString(value); };
  auto query = Condition::Make(DbMemberRoleMaster::FirstNameColumn(), text("Ann"), ConditionOp::Equal) |
               Condition::Make(DbMemberRoleMaster::LastNameColumn(), text("Lee"), ConditionOp::Equal);
  const auto cards = Run(members->SearchActiveMembers(query));
  EXPECT_THAT(Ids(cards), UnorderedElementsAre(ann, lee));
  for (const auto& card : cards) {
    const auto id = card.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn());
    EXPECT_EQ(card.Get<std::string>(DbMemberPhotos::PhotoAlbumColumn()), id == ann ? "Defaults" : "Work");
  }
  const auto searches = transport->Searches();
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_THAT(searches[0], HasSubstr("(mp3.rowID = mrm.memberPhotoID OR mrm.memberPhotoID IS NULL AND mp3.rowID = 1)"));
  EXPECT_THAT(searches[0], HasSubstr("mrm.status = 1"));
  EXPECT_THAT(searches[0], HasSubstr("mrm.memberRoleID / 100 != " + std::to_string(me.account->RowID())));

  // Both cards are kept, and signing out does not forget them: asking for them by id sends nothing.
  members->SignOut();
  transport->Clear();
  EXPECT_THAT(Ids(Run(members->SearchMembers({lee, ann}))), ::testing::ElementsAre(lee, ann));
  EXPECT_EQ(transport->Reads(), 0u);
}

}  // namespace
}  // namespace Kelvora::App::Testing

// The member manager's cards against the test service: cards of known ids from memory in the
// given order with one search for the rest, the default photo of roles without one, inactive
// roles found by id, failures, and the active-member search of a signed-in member with its
// filters. Requests are counted on the recording transport.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Condition;
using Client::ConditionOp;
using Client::DbRowColumns;
using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using CardList = AppManager::MemberManager::CardList;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

std::vector<std::int64_t> Ids(const CardList& cards) {
  std::vector<std::int64_t> ids;
  for (const auto& card : cards) ids.push_back(card.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn()));
  return ids;
}

// The sign-in fixture's managers (so a member can be signed in), the default photo row first.
class MemberSearchService : public SignInTest {
 protected:
  MemberSearchService() {
    // The first photo row of the empty service, so its key is 1.
    defaultPhoto = AddPhoto(InsertRole(DbStatusMasterKeys::Active, "System"), "System");
    EXPECT_EQ(defaultPhoto->RowID(), 1);
  }

  // The first role of a new member, written by another client (permission set 5).
  std::shared_ptr<DbMemberRoleMaster> InsertRole(DbStatusMasterKeys status = DbStatusMasterKeys::Active,
                                                 const std::string& first = "Ann", const std::string& last = "") {
    auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(nextMember++, 0), status);
    role->SetPermissionsID(5);
    role->SetFirstName(first);
    role->SetLastName(last);
    Wait(writer.Insert(role));
    return role;
  }
  // A photo row of `role` in `album`, made its profile photo.
  std::shared_ptr<DbMemberPhotos> AddPhoto(const std::shared_ptr<DbMemberRoleMaster>& role, const std::string& album) {
    auto photo = Client::DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);
    photo->SetPhotoAlbum(album);
    Wait(role->MemberPhotosList()->Add(photo));
    role->SetMemberPhotoID(photo->RowID());
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    return photo;
  }
  [[nodiscard]] std::size_t Sent() const { return transport->Reads(); }

  std::shared_ptr<DbMemberPhotos> defaultPhoto;
  std::int64_t nextMember = 900;
};

TEST_F(MemberSearchService, KnownIdsNeedNoRequestAndMissingOnesComeFirstFromOneSearch) {
  const auto a = InsertRole()->MemberRoleID();
  const auto b = InsertRole()->MemberRoleID();
  const auto c = InsertRole()->MemberRoleID();
  (void)Wait(members->SearchMember(a));  // a has a card
  (void)Wait(members->GetRole(b));       // b is held as a role only
  transport->Clear();

  EXPECT_THAT(Ids(Wait(members->SearchMembers({a, b, c}))), ElementsAre(c, a, b));
  EXPECT_EQ(Sent(), 1u);
  const auto searches = transport->Searches();
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_THAT(searches[0], HasSubstr("mrm.memberRoleID = ANY"));
  EXPECT_THAT(searches[0], HasSubstr(std::to_string(c)));
  EXPECT_THAT(searches[0], ::testing::Not(HasSubstr(std::to_string(a))));
  EXPECT_THAT(searches[0], ::testing::Not(HasSubstr(std::to_string(b))));

  // Now every id has a card: none is asked for again, and the given order holds.
  transport->Clear();
  EXPECT_THAT(Ids(Wait(members->SearchMembers({b, c, a}))), ElementsAre(b, c, a));
  EXPECT_EQ(Wait(members->SearchMember(c)).Get<std::string>(DbMemberRoleMaster::FirstNameColumn()), "Ann");
  EXPECT_EQ(Sent(), 0u);
}

TEST_F(MemberSearchService, CardsCarryThePhotoOrTheDefaultOneAndInactiveRolesAreFound) {
  const auto pictured = InsertRole();
  const auto photo = AddPhoto(pictured, "Work");
  const auto plain = InsertRole();
  const auto inactive = InsertRole(DbStatusMasterKeys::Inactive);
  const std::int64_t unknown = DbMemberRoleMaster::CreateID(nextMember, 0);
  transport->Clear();

  const auto cards = Wait(
      members->SearchMembers({pictured->MemberRoleID(), plain->MemberRoleID(), inactive->MemberRoleID(), unknown}));
  EXPECT_EQ(Sent(), 1u);
  ASSERT_EQ(cards.size(), 3u);
  struct Expected {
    std::int64_t id;
    std::optional<std::int64_t> memberPhotoID;
    std::shared_ptr<DbMemberPhotos> photo;
  };
  const std::vector<Expected> expected = {{pictured->MemberRoleID(), photo->RowID(), photo},
                                          {plain->MemberRoleID(), std::nullopt, defaultPhoto},
                                          {inactive->MemberRoleID(), std::nullopt, defaultPhoto}};
  for (const auto& want : expected) {
    SCOPED_TRACE(want.id);
    const auto card = std::find_if(cards.begin(), cards.end(), [&](const DbRowColumns& c) {
      return c.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn()) == want.id;
    });
    ASSERT_NE(card, cards.end());
    EXPECT_EQ(card->Get<std::optional<std::int64_t>>(DbMemberRoleMaster::MemberPhotoIDColumn()), want.memberPhotoID);
    EXPECT_EQ(card->Get<std::string>(DbMemberPhotos::PhotoAlbumColumn()), want.photo->PhotoAlbum());
    EXPECT_EQ(card->Get<std::int32_t>(DbMemberPhotos::NumColumn()), want.photo->Num());
    EXPECT_EQ(card->Get<std::int64_t>(DbMemberRoleMaster::PermissionsIDColumn()), 5);
  }

  transport->Clear();
  try {
    (void)Wait(members->SearchMember(unknown));
    ADD_FAILURE() << "an unknown id gave a card";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "Sequence contains no elements");
  }
  EXPECT_EQ(Sent(), 1u);  // an id without a card is asked for every time
}

// The card of a role held in memory is the one the service's search gives: the search joins the
// profile photo row whatever its status, and so does the card built from the role.
TEST_F(MemberSearchService, AHeldRoleGivesTheCardTheSearchWouldWhateverItsPhotosStatus) {
  for (const auto status : {DbStatusMasterKeys::Active, DbStatusMasterKeys::Inactive}) {
    for (const bool held : {false, true}) {
      SCOPED_TRACE(Platform::ToString(status) + (held ? ", held" : ", searched"));
      const auto role = InsertRole();
      const auto photo = AddPhoto(role, "Work");
      photo->SetStatus(status);
      EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
      if (held) (void)Wait(members->GetRole(role->MemberRoleID()));
      transport->Clear();

      const auto card = Wait(members->SearchMember(role->MemberRoleID()));
      EXPECT_EQ(card.Get<std::string>(DbMemberPhotos::PhotoAlbumColumn()), "Work");
      EXPECT_EQ(card.Get<std::int32_t>(DbMemberPhotos::NumColumn()), photo->Num());
      const auto searches = transport->Searches();
      const bool memberSearch = std::any_of(searches.begin(), searches.end(), [](const std::string& text) {
        return text.find("mrm.memberRoleID = ANY") != std::string::npos;
      });
      EXPECT_EQ(memberSearch, !held);
    }
  }
}

TEST_F(MemberSearchService, AFailedSearchReachesTheCallerAndKeepsTheCardsBuiltBeforeIt) {
  const auto held = InsertRole()->MemberRoleID();
  const auto missing = InsertRole()->MemberRoleID();
  (void)Wait(members->GetRole(held));
  transport->Clear();
  transport->FailNext(503);
  EXPECT_ANY_THROW((void)Wait(members->SearchMembers({held, missing})));
  EXPECT_EQ(Sent(), 1u);

  transport->Clear();
  EXPECT_THAT(Ids(Wait(members->SearchMembers({held}))), ElementsAre(held));
  EXPECT_EQ(Sent(), 0u);
  EXPECT_THAT(Ids(Wait(members->SearchMembers({missing, held}))), ElementsAre(missing, held));
  EXPECT_EQ(Sent(), 1u);
}

TEST_F(MemberSearchService, ActiveMembersNeedASignedInMemberAndSendNothingWithout) {
  transport->Clear();
  try {
    (void)Wait(members->SearchActiveMembers(nullptr));
    ADD_FAILURE() << "searched with nobody signed in";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "Attempted to access signed-in member when no member is signed in.");
  }
  EXPECT_EQ(Sent(), 0u);
}

// The caller's condition has an OR, and so has the photo join: were either to absorb the filters
// that follow, the signed-in member's own "Ann", the inactive "Ann" or the pending "Lee" with a
// photo would be found too; "Sent" counts as active for rows but is not Active.
TEST_F(MemberSearchService, ActiveMembersAreOtherMembersRolesOfStatusActiveOnly) {
  const auto me = NewMember(std::vector<std::string>{"me@example.org", "me.two@example.org"});
  me.roles[1]->SetFirstName("Ann");
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  const auto ann = InsertRole(DbStatusMasterKeys::Active, "Ann", "Park")->MemberRoleID();
  const auto lee = InsertRole(DbStatusMasterKeys::Active, "Bo", "Lee");
  AddPhoto(lee, "Work");
  (void)InsertRole(DbStatusMasterKeys::Inactive, "Ann", "Gone");
  AddPhoto(InsertRole(DbStatusMasterKeys::Pending, "Cy", "Lee"), "Home");
  (void)InsertRole(DbStatusMasterKeys::Sent, "Ann", "Sent");
  SignIn(me.role);
  transport->Clear();

  const auto text = [](const char* value) { return Client::Utilities::ToSqlString(value); };
  auto query = Condition::Make(DbMemberRoleMaster::FirstNameColumn(), text("Ann"), ConditionOp::Equal) |
               Condition::Make(DbMemberRoleMaster::LastNameColumn(), text("Lee"), ConditionOp::Equal);
  const auto cards = Run(members->SearchActiveMembers(query));
  EXPECT_THAT(Ids(cards), UnorderedElementsAre(ann, lee->MemberRoleID()));
  for (const auto& card : cards) {
    const auto id = card.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn());
    EXPECT_EQ(card.Get<std::string>(DbMemberPhotos::PhotoAlbumColumn()), id == ann ? "System" : "Work");
  }
  const auto searches = transport->Searches();
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_THAT(searches[0], HasSubstr("(mp3.rowID = mrm.memberPhotoID OR mrm.memberPhotoID IS NULL AND mp3.rowID = 1)"));
  EXPECT_THAT(searches[0], HasSubstr("mrm.status = 1"));
  EXPECT_THAT(searches[0], HasSubstr("mrm.memberRoleID / 100 != " + std::to_string(me.account->RowID())));

  // Both cards are kept, and signing out does not forget them: asking for them by id sends nothing.
  members->SignOut();
  transport->Clear();
  EXPECT_THAT(Ids(Run(members->SearchMembers({lee->MemberRoleID(), ann}))), ElementsAre(lee->MemberRoleID(), ann));
  EXPECT_EQ(Sent(), 0u);
}

}  // namespace
}  // namespace Kelvora::App::Testing

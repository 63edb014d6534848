// The member manager's cards against the test service: cards of known ids from memory in the
// given order with one search for the rest, the default photo of roles without one, inactive
// roles found by id, failures, and the active-member search with its filters. Requests are
// counted on the recording transport.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/MemberManager.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRowColumns;
using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using CardList = AppManager::MemberManager::CardList;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

std::vector<std::int64_t> Ids(const CardList& cards) {
  std::vector<std::int64_t> ids;
  for (const auto& card : cards) ids.push_back(card.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn()));
  return ids;
}

class MemberSearchService : public ManagerServiceTest {
 protected:
  MemberSearchService() : database(NewStart()), manager(std::make_shared<AppManager::MemberManager>(database)) {
    AppManager::SetScreens(screens);
    AppManager::SetDatabase(database);
    // The default photo: the first photo row of the empty service, so its key is 1.
    const auto system = InsertRole(1, 0);
    defaultPhoto = AddPhoto(system, "System");
    EXPECT_EQ(defaultPhoto->RowID(), 1);
  }

  // A role written by another client (permission set 5, first name "Ann").
  std::shared_ptr<DbMemberRoleMaster> InsertRole(std::int64_t member, std::int32_t index,
                                                 DbStatusMasterKeys status = DbStatusMasterKeys::Active) {
    auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(member, index), status);
    role->SetPermissionsID(5);
    role->SetFirstName("Ann");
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

  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  std::shared_ptr<AppManager::DatabaseManager> database;
  std::shared_ptr<AppManager::MemberManager> manager;
  std::shared_ptr<DbMemberPhotos> defaultPhoto;
};

TEST_F(MemberSearchService, KnownIdsNeedNoRequestAndMissingOnesComeFirstFromOneSearch) {
  const auto a = InsertRole(601, 0)->MemberRoleID();
  const auto b = InsertRole(602, 0)->MemberRoleID();
  const auto c = InsertRole(603, 1)->MemberRoleID();
  (void)Wait(manager->SearchMember(a));  // a has a card
  (void)Wait(manager->GetRole(b));       // b is held as a role only
  transport->Clear();

  EXPECT_THAT(Ids(Wait(manager->SearchMembers({a, b, c}))), ElementsAre(c, a, b));
  EXPECT_EQ(Sent(), 1u);
  const auto searches = transport->Searches();
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_THAT(searches[0], HasSubstr("mrm.memberRoleID = ANY"));
  EXPECT_THAT(searches[0], HasSubstr(std::to_string(c)));
  EXPECT_THAT(searches[0], ::testing::Not(HasSubstr(std::to_string(a))));
  EXPECT_THAT(searches[0], ::testing::Not(HasSubstr(std::to_string(b))));

  // Now every id has a card: none is asked for again, and the given order holds.
  transport->Clear();
  EXPECT_THAT(Ids(Wait(manager->SearchMembers({b, c, a}))), ElementsAre(b, c, a));
  EXPECT_EQ(Wait(manager->SearchMember(c)).Get<std::string>(DbMemberRoleMaster::FirstNameColumn()), "Ann");
  EXPECT_EQ(Sent(), 0u);
}

TEST_F(MemberSearchService, CardsCarryThePhotoOrTheDefaultOneAndInactiveRolesAreFound) {
  const auto pictured = InsertRole(701, 0);
  const auto photo = AddPhoto(pictured, "Work");
  const auto plain = InsertRole(702, 0);
  const auto inactive = InsertRole(703, 2, DbStatusMasterKeys::Inactive);
  const std::int64_t unknown = 70400;

  const auto cards = Wait(
      manager->SearchMembers({pictured->MemberRoleID(), plain->MemberRoleID(), inactive->MemberRoleID(), unknown}));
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
    (void)Wait(manager->SearchMember(unknown));
    ADD_FAILURE() << "an unknown id gave a card";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "Sequence contains no elements");
  }
  EXPECT_EQ(Sent(), 1u);  // an id without a card is asked for every time
}

TEST_F(MemberSearchService, AFailedSearchReachesTheCallerAndKeepsTheCardsBuiltBeforeIt) {
  const auto held = InsertRole(801, 0)->MemberRoleID();
  const auto missing = InsertRole(802, 0)->MemberRoleID();
  (void)Wait(manager->GetRole(held));
  transport->Clear();
  transport->FailNext(503);
  EXPECT_ANY_THROW((void)Wait(manager->SearchMembers({held, missing})));
  EXPECT_EQ(Sent(), 1u);

  transport->Clear();
  EXPECT_THAT(Ids(Wait(manager->SearchMembers({held}))), ElementsAre(held));
  EXPECT_EQ(Sent(), 0u);
  EXPECT_THAT(Ids(Wait(manager->SearchMembers({missing, held}))), ElementsAre(missing, held));
  EXPECT_EQ(Sent(), 1u);
}

TEST_F(MemberSearchService, ActiveMembersNeedASignedInMemberAndSendNothingWithout) {
  transport->Clear();
  try {
    (void)Wait(manager->SearchActiveMembers(nullptr));
    ADD_FAILURE() << "searched with nobody signed in";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "Attempted to access signed-in member when no member is signed in.");
  }
  EXPECT_EQ(Sent(), 0u);
}

}  // namespace
}  // namespace Kelvora::App::Testing

// Needs and stories against the test service: a need inserted with its members, photos and
// story links, a story with its members, both read back with their children by another client.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbStoryMaster.h"
#include "tests/Integration/ServiceTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace ServiceTesting;

// Stores need and story rows through one client and checks them through a second, fresh client, so
// values held only in the writer's memory do not count as read back. Row builds typed rows from
// JSON columns, the inserts and list Adds send them, and both tests let WaitUntilFinished complete
// before the reader opens. That order matters because child counters travel as later column
// updates. The readers then fetch children through the parent's lists and compare columns,
// permission sources and resolved references.
class NeedsStoriesService : public ServiceTest {
 protected:
  template <typename T>
  static std::shared_ptr<T> Row(const json& columns) {
    // The same three steps as in ExpectRoundTrip, without the insert: the row belongs to no client
    // until a test passes it to Insert or adds it to a list.
    auto row = DbRow::CreateForReading<T>();
    row->ReadJson(columns);
    row->OnDeserialization();
    return row;
  }

  // The columns without a creation time set to the current time (the literal keeps whole seconds).
  template <typename T>
  static json Comparable(const T& row, const char* createdColumn) {
    // ComparableColumns has already dropped lastUpdated, so this removes a second time column.
    // Erasing a key that is absent does nothing, so a misspelled name leaves the creation time in
    // the comparison.
    json columns = ComparableColumns(row);
    columns.erase(createdColumn);
    return columns;
  }

  KelvoraClient client_{BaseUrl()};
};

TEST_F(NeedsStoriesService, StoryWithMembersRoundTrips) {
  // The story text holds {0} and $$, which would change if something on the way treated it as a
  // pattern. Null lists, an empty list and the 0 in parentStory stand side by side and must come
  // back as the sent row writes them.
  const json columns = {{"memberRoleID", 4},
                        {"tagline", "t"},
                        {"headline", "Harvest"},
                        {"dateToBeReleased", nullptr},
                        {"datePosted", "2026-03-01T10:00:00Z"},
                        {"description", "d"},
                        {"story", "Once {0} $$ upon"},
                        {"sphereList", {1, 2}},
                        {"eventsMentionedList", nullptr},
                        {"projectsMentionedList", {3}},
                        {"parentStory", 0},
                        {"childStoryList", json::array()},
                        {"memberPhotoIDList", {9}},
                        {"allowRatings", true},
                        {"storyRatingsCount", 2},
                        {"storyRatingsPID", nullptr},
                        {"ratingAreaList", {1}},
                        {"avgStarsList", {4.5}},
                        {"anchorLevel", 1},
                        {"eSRBRating", 2},
                        {"permissionsID", 8},
                        {"status", 1}};
  // The columns name no rowID, so the same JSON serves twice: once for the row checked here and
  // once for the separate story that gets a member below.
  ExpectRoundTrip<DbStoryMaster>(client_, columns);
  auto story = Row<DbStoryMaster>(columns);
  Wait(client_.Insert(story));
  ASSERT_TRUE(story->DbListsCreated());  // built when the client registered it

  auto member = Row<DbStoryMembers>({{"memberRoleID", 6},
                                     {"roleIDList", {2}},
                                     {"tagline", "featured"},
                                     {"storyIDList", nullptr},
                                     {"permissionsID", 12},
                                     {"status", 1}});
  Wait(story->StoryMembersList()->Add(member));  // live: numbered, inserted, counted
  // The story's counter follows as a column update; a reader trusts it to skip an empty list.
  EXPECT_TRUE(Wait(client_.WaitUntilFinished()).empty());
  EXPECT_EQ(story->StoryMembersCount(), 1);

  KelvoraClient reader(BaseUrl());
  auto readStory = Wait(reader.GetRow<DbStoryMaster>(story->RowID(), false));
  auto members = Wait(readStory->StoryMembersList()->TypedGetActive());
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(ComparableColumns(*members[0]), ComparableColumns(*member));
  // 12 is the member's own permissionsID, not the story's 8, while the row returned is the parent
  // story. Starting from -1 shows that the call filled pid in.
  std::int64_t pid = -1;
  EXPECT_EQ(members[0]->GetPermissionsInfo(typeid(DbStoryMembers), pid, false), readStory);
  EXPECT_EQ(pid, 12);
}

TEST_F(NeedsStoriesService, NeedInsertedWithItsChildrenReadsBack) {
  // Inserted before the need, because the link row below stores story->RowID(), which has to be
  // the key the story has on the service.
  auto story = Row<DbStoryMaster>({{"memberRoleID", 4}, {"headline", "h"}, {"permissionsID", 8}, {"status", 1}});
  Wait(client_.Insert(story));

  auto need = DbNeedMaster::Create(client_, DbStatusMasterKeys::Active);
  need->SetMemberRoleID(4);
  need->SetPermissionsID(99);
  need->SetHeadline("Help wanted: O'Brien's $$ garden");
  need->SetReason(static_cast<std::int32_t>(DbRelationReputationCategories::Keys::Community));
  need->SphereList()->Add(3);
  need->SetNeedPhotosPID(30);
  auto member = Row<DbNeedMembers>({{"memberRoleID", 6}, {"roleIDList", json::array()}, {"status", 1}});
  auto photo = DbRow::Create<DbNeedPhotos>(DbStatusMasterKeys::Active);
  photo->SetMemberRoleID(6);
  photo->SetMemberPhotoID(11);
  auto link = Row<DbNeedStories>({{"storyID", story->RowID()}, {"status", 1}});
  // The need is not inserted yet, so the children wait in its lists. Insert(need) stores them
  // afterwards, and the ParentID check on the photo shows that they received the need's key.
  Wait(need->NeedMembersList()->Add(member));
  Wait(need->NeedPhotosList()->Add(photo));
  Wait(need->NeedStoriesList()->Add(link));
  Wait(client_.Insert(need));  // the need, then its children
  // The need's counters follow as column updates; a reader trusts them to skip empty lists.
  EXPECT_TRUE(Wait(client_.WaitUntilFinished()).empty());
  EXPECT_EQ(need->NeedMembersCount(), 1);
  EXPECT_EQ(photo->ParentID(), need->RowID());

  KelvoraClient reader(BaseUrl());
  auto read = Wait(reader.GetRow<DbNeedMaster>(need->RowID(), false));
  EXPECT_EQ(Comparable(*read, "dateCreated"), Comparable(*need, "dateCreated"));
  auto members = Wait(read->NeedMembersList()->TypedGetActive());
  auto photos = Wait(read->NeedPhotosList()->TypedGetActive());
  auto links = Wait(read->NeedStoriesList()->TypedGetActive());
  ASSERT_EQ(members.size(), 1u);
  ASSERT_EQ(photos.size(), 1u);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(ComparableColumns(*members[0]), ComparableColumns(*member));
  EXPECT_EQ(Comparable(*photos[0], "dateAdded"), Comparable(*photo, "dateAdded"));
  // The link is compared with nothing erased, unlike the rows above, whose time columns are left
  // out.
  EXPECT_EQ(Columns(*links[0]), Columns(*link));

  // The photo has no permission ID of its own set and answers with 30, the need's NeedPhotosPID;
  // the member, also without one, answers with 99, the need's general permissionsID. In both cases
  // the row returned is the need.
  std::int64_t pid = -1;
  EXPECT_EQ(photos[0]->GetPermissionsInfo(typeid(DbNeedPhotos), pid, false), read);
  EXPECT_EQ(pid, 30);
  pid = -1;
  EXPECT_EQ(members[0]->GetPermissionsInfo(typeid(DbNeedMembers), pid, false), read);
  EXPECT_EQ(pid, 99);

  // Resolves the link's storyID to the story row. The last check compares pointers: once resolved,
  // the link hands out that same object.
  auto linked = Wait(reader.GetReference<DbStoryMaster>(links[0]));
  EXPECT_EQ(linked->RowID(), story->RowID());
  EXPECT_EQ(links[0]->TypedReferenceRow(), linked);
}

}  // namespace
}  // namespace Kelvora::Client::Tables

// DbListIndex over a project's photo list, keyed by the photo's member photo id.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvora.Client/DbListIndex.h"
#include "ListFixture.h"

namespace Kelvora::Client::Testing {
namespace {

using PhotoIndex = Kelvora::Client::DbListIndex<std::int64_t, TestPhoto>;

// The fixture shares its name with the class under test, so in this namespace the bare name means
// the fixture; the alias above spells out the full path to reach the template.
class DbListIndex : public ListFixture {
 protected:
  std::shared_ptr<PhotoIndex> IndexOf(const std::shared_ptr<TestProject>& p) {
    return PhotoIndex::Create(p->Photos(), [](const TestPhoto& photo) { return photo.MemberPhotoID(); });
  }
  static nlohmann::json Photo(std::int64_t rowID, std::int32_t num, std::int64_t key, std::int16_t status = 1) {
    return ChildJson(rowID, num, status, kProjectKey, key);
  }
};

TEST_F(DbListIndex, EmptyListHasNoKeys) {
  project = LiveProject();
  auto index = IndexOf(project);
  // Starts non-null so that the null check below proves a miss clears the output instead of
  // leaving it untouched.
  std::shared_ptr<TestPhoto> found = NewPhoto();
  EXPECT_FALSE(index->TryGetValue(7, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_THROW(static_cast<void>(index->Item(7)), Platform::KeyNotFoundException);
}

TEST_F(DbListIndex, FollowsLoadsAndAdds) {
  project = LiveProject(3, 3, {0, 1, 2});
  auto index = IndexOf(project);
  ServeRows({Photo(60, 0, 7), Photo(61, 1, 9), Photo(62, 2, 11)});

  std::shared_ptr<TestPhoto> found;
  ASSERT_TRUE(Wait(index->GetActive())->TryGetValue(9, found));
  EXPECT_EQ(found, project->Photos()->ElementAt(1));
  EXPECT_EQ(index->Item(11)->RowID(), 62);

  // The service counts three rows, so the added photo gets number 3. Its key 12 is found through
  // the index made before the add.
  ServeCount(3);
  Wait(project->Photos()->Add(NewPhoto(DbStatusMasterKeys::Active, 12)));
  EXPECT_EQ(index->Item(12)->Num(), 3);
}

TEST_F(DbListIndex, DuplicateKeysFailEveryLookupWhileBothAreCached) {
  project = LiveProject();
  auto index = IndexOf(project);
  ServeRows({Photo(60, 0, 7), Photo(61, 1, 7, -1)});
  static_cast<void>(Wait(index->GetAll()));
  std::shared_ptr<TestPhoto> found;
  EXPECT_THROW(static_cast<void>(index->TryGetValue(7, found)), Platform::ArgumentException);
  // Key 8 is held by no child, yet this is not KeyNotFoundException: the clash on 7 fails the
  // lookup whatever key is asked for.
  EXPECT_THROW(static_cast<void>(index->Item(8)), Platform::ArgumentException);

  // A reload of the active children (the counter disagrees) clears the conflict. The counter's
  // own update is answered first: while it is queued or in flight, the re-read keeps the local 2.
  project->SetProjectPhotosCount(2);
  Settle();
  // Counter 2 against one cached active child forces a load. It brings one row, so the counter is
  // read again, and its 1 matches.
  ServeRows({Photo(60, 0, 7)});
  ServeCounter("projectPhotosCount", 1);
  static_cast<void>(Wait(index->GetActive()));
  EXPECT_EQ(index->Item(7)->RowID(), 60);
}

TEST_F(DbListIndex, GetActiveOnAgreeingListAsksNothingAndSeesInactiveChildren) {
  project = LiveProject(1, 1, {0});
  auto index = IndexOf(project);
  ServeRows({Photo(60, 0, 7), Photo(61, 1, 9, -1)});
  static_cast<void>(Wait(index->GetAll()));
  service.ClearSeen();

  EXPECT_EQ(Wait(index->GetActive()), index);
  EXPECT_TRUE(service.Seen().empty());
  // Row 61 is inactive, but the index covers what is cached, not just the active children.
  EXPECT_EQ(index->Item(9)->RowID(), 61);
}

TEST_F(DbListIndex, LookupDuringReloadSeesTheEmptiedList) {
  project = LiveProject(0, 2, {0, 1});
  auto index = IndexOf(project);
  service.OnSearch([](const SeenRequest&) { return std::optional<HttpResponse>(); });  // answered by hand
  auto loading = index->GetActive();
  ASSERT_TRUE(fake->WaitForRequests(1));

  std::shared_ptr<TestPhoto> found;
  // The counter says 2, but the load is still unanswered: the lookup reports a miss at once rather
  // than waiting for the rows.
  EXPECT_FALSE(index->TryGetValue(7, found));

  fake->Answer(0, 200, Rows({Photo(60, 0, 7), Photo(61, 1, 9)}));
  ASSERT_TRUE(Wait(std::move(loading))->TryGetValue(7, found));
  EXPECT_EQ(found->RowID(), 60);
}

}  // namespace
}  // namespace Kelvora::Client::Testing

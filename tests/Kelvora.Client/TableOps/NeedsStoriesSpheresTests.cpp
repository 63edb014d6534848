// Needs and stories with their child lists and permission chains, and the sphere rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbNeedMembers.h"
#include "Kelvora.Client/Tables/DbNeedPhotos.h"
#include "Kelvora.Client/Tables/DbNeedStories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbStoryMaster.h"
#include "Kelvora.Client/Tables/DbStoryMembers.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "TableOpsTestSupport.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;

// Fixture whose client talks to a FakeTransport that is given no responder. Need() goes through
// DbNeedMaster::Create, so its child lists exist at once, while Child() builds rows from JSON that
// start without a parent; a test joins the two with SetDbParent or through a list. Lookup() then
// asks a child which permission set governs it, and the answer depends on what the child, its list
// and its master hold at the moment of the call.
class NeedsAndStories : public ::testing::Test {
 protected:
  // A need with key 5, permission set 99 and its lists (nothing is live, nothing is sent).
  std::shared_ptr<DbNeedMaster> Need() {
    auto need = DbNeedMaster::Create(client_, DbStatusMasterKeys::Active);
    need->SetRowID(5);
    need->SetPermissionsID(99);
    return need;
  }
  template <typename T>
  static std::shared_ptr<T> Child(std::int64_t parentID, std::optional<std::int64_t> permissionsID = std::nullopt) {
    json columns = {{"parentID", parentID}, {"status", 1}};
    // The key is left out when no set is given, so the child has no set of its own and its lookup
    // has to go on to the list and then the master.
    if (permissionsID) columns["permissionsID"] = *permissionsID;
    return FromJson<T>(columns);
  }
  // The pid and master that a child's permission lookup yields, starting from `pid`.
  template <typename T>
  static std::pair<std::int64_t, std::shared_ptr<IDbMasterParent>> Lookup(T& child, std::int64_t pid = -1) {
    // GetPermissionsInfo takes pid by reference and may overwrite it, so it runs as a statement of
    // its own before the pair is built. A pid of -1 means that no set has been found yet; another
    // value, such as 7, comes back unchanged.
    auto master = child.GetPermissionsInfo(typeid(T), pid, false);
    return {pid, master};
  }

  KelvoraClient client_{std::make_shared<Testing::FakeTransport>()};
};

TEST_F(NeedsAndStories, NewNeedHasEmptyTextsListsAndItsTupleRules) {
  Testing::TagSequence tags({1234567});
  // Taken before Create so that it is a lower bound for both times the new row sets itself.
  const auto before = Platform::DateTime::Now();
  auto need = DbNeedMaster::Create(client_, DbStatusMasterKeys::Active);
  EXPECT_EQ(need->Headline(), std::string());
  EXPECT_EQ(need->ShortDesc(), std::string());
  EXPECT_GE(need->LastUpdated().Ticks(), before.Ticks());
  ASSERT_TRUE(need->DbListsCreated());
  EXPECT_EQ(need->NeedMembersList()->Count(), 0);
  EXPECT_EQ(need->NeedPhotosList()->Count(), 0);
  EXPECT_EQ(need->NeedStoriesList()->Count(), 0);

  const std::string tuple = need->ToRowString();
  // The creation time is not known in advance, so its text is cut out of the tuple: it starts
  // after the 11 characters of "(DEFAULT,0," and is as long as any other rendered time. The
  // comparison below therefore proves nothing about this column, and the last expectation of the
  // test checks it separately.
  const std::string created = tuple.substr(std::string("(DEFAULT,0,").size(), Utilities::ToSqlString(before).size());
  EXPECT_EQ(tuple, "(DEFAULT,0," + created + ",NULL,NULL," + Text("") + "," + Text("") +
                       ",NULL,0,NULL,NULL,NULL,'{}',NULL,0,0,NULL,0,NULL,0,NULL,0,NULL,0,0,0,0,NULL,0,NULL,0,NULL,0,"
                       "NULL,0,NULL,0,NULL," +
                       Utilities::ToSqlString(need->LastUpdated()) + ",0,1)");
  // dateCreated is set between `before` and lastUpdated (the literal keeps whole seconds).
  EXPECT_TRUE(created == Utilities::ToSqlString(before) || created == Utilities::ToSqlString(need->LastUpdated()))
      << created;
}

TEST_F(NeedsAndStories, ListsAreBuiltOnceAndHandedOutInTheirOrder) {
  auto need = Need();
  const auto members = need->NeedMembersList();
  // Create has already built the lists, so this is the second call. The list pointer is compared
  // afterwards to show that the refused call did not replace a list that callers may already hold.
  try {
    need->CreateDbLists(client_);
    FAIL() << "no error";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "CreateDbLists cannot be called more than once on the same object.");
  }
  EXPECT_EQ(need->NeedMembersList(), members);
  // The order is members, photos, stories. The casts bring each typed list to the same interface
  // pointer type, so the comparison is one of identity and not of contents.
  const auto lists = need->GetDbLists();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0], std::static_pointer_cast<IDbList>(need->NeedMembersList()));
  EXPECT_EQ(lists[1], std::static_pointer_cast<IDbList>(need->NeedPhotosList()));
  EXPECT_EQ(lists[2], std::static_pointer_cast<IDbList>(need->NeedStoriesList()));
  EXPECT_EQ(need->MembersList()->Parent(), std::static_pointer_cast<IDbParent>(need));

  // A need read from JSON has no lists until the client registers it.
  auto read = FromJson<DbNeedMaster>({{"rowID", 6}, {"permissionsID", 3}});
  EXPECT_FALSE(read->DbListsCreated());
  EXPECT_TRUE(read->GetDbLists().empty());
  EXPECT_EQ(read->MembersList(), nullptr);

  // The list PID columns are written through the need's change path.
  need->SetFireEvents(true);
  // The first write takes the column from unset to 30 and raises one event; the second finds 30
  // already there and raises none. The event names the need's column, which shows that the list
  // stores the key in its parent and not in itself.
  Recorder recorder(*need);
  need->NeedPhotosList()->SetPermissionsID(30);
  need->NeedPhotosList()->SetPermissionsID(30);
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.changes[0].column, "nm2.needPhotosPID");
  EXPECT_EQ(recorder.changes[0].type, ChangedEventType::ObjectNullable);
}

TEST_F(NeedsAndStories, ActiveUntilDateRaisesOnlyOnARealChange) {
  // The column starts unset, so the first write changes nothing. Setting the date raises event 0
  // and clearing it raises event 1, whose new value is missing.
  auto need = Live(Need());
  Recorder recorder(*need);
  need->SetActiveUntilDate(std::nullopt);
  need->SetActiveUntilDate(Platform::DateTime(2026, 5, 1, 0, 0, 0));
  need->SetActiveUntilDate(std::nullopt);
  ASSERT_EQ(recorder.changes.size(), 2u);
  EXPECT_EQ(recorder.changes[1].column, "nm2.activeUntilDate");
  EXPECT_EQ(recorder.changes[1].type, ChangedEventType::DateTimeNullable);
  EXPECT_TRUE(recorder.changes[1].newValue.IsMissing());
}

TEST_F(NeedsAndStories, NeedChildrenFindTheirPermissionSetThroughTheChain) {
  auto need = Need();
  // A set that was already found further down the chain wins: the need names itself as master but
  // leaves the 7 alone. Only the -1 below is replaced by its own set, 99.
  std::int64_t pid = 7;
  EXPECT_EQ(need->GetPermissionsInfo(typeid(DbNeedMaster), pid, false), need);
  EXPECT_EQ(pid, 7);
  pid = -1;
  EXPECT_EQ(need->GetPermissionsInfo(typeid(DbNeedMaster), pid, false), need);
  EXPECT_EQ(pid, 99);

  struct Case {
    std::optional<std::int64_t> own;
    std::optional<std::int64_t> listPid;
    std::int64_t start;
    std::int64_t expected;
  };
  // In turn: the child's own 12 beats the list's 30; without an own set the list's 30 applies;
  // with neither, the need's 99; and a lookup that starts with 7 keeps it although both 12 and 30
  // are present.
  const std::vector<Case> cases = {
      {12, 30, -1, 12}, {std::nullopt, 30, -1, 30}, {std::nullopt, std::nullopt, -1, 99}, {12, 30, 7, 7}};
  for (const Case& c : cases) {
    // One need serves all the rounds, so both columns are written each time, also with nullopt.
    // Otherwise the third case would still see the 30 of the second.
    need->SetNeedMembersPID(c.listPid);
    need->SetNeedPhotosPID(c.listPid);
    auto member = Child<DbNeedMembers>(5, c.own);
    auto photo = Child<DbNeedPhotos>(5, c.own);
    member->SetDbParent(need);
    photo->SetDbParent(need);
    EXPECT_EQ(Lookup(*member, c.start), std::make_pair(c.expected, std::static_pointer_cast<IDbMasterParent>(need)));
    EXPECT_EQ(Lookup(*photo, c.start), std::make_pair(c.expected, std::static_pointer_cast<IDbMasterParent>(need)));
  }

  // Story links have no own set: the stories-list set, else the need's.
  auto link = Child<DbNeedStories>(5);
  link->SetDbParent(need);
  EXPECT_EQ(Lookup(*link).first, 99);
  // The link stays attached while the column changes. Its answer moves from 99 to 41 because the
  // chain is walked anew on each lookup and nothing is remembered from the time of attaching.
  need->SetNeedStoriesPID(41);
  EXPECT_EQ(Lookup(*link).first, 41);
  EXPECT_EQ(link->ParentList(), std::static_pointer_cast<IDbList>(need->NeedStoriesList()));
}

TEST_F(NeedsAndStories, ChildrenAddedToTheListAreAttachedWhenTheNeedIsInserted) {
  auto need = Need();
  // Parent key 0 stands for a need that has no key yet. Add() only puts the row in the list; the
  // parent key, the parent and the parent list are filled in by Register, which gives the child
  // the need's key 5.
  auto member = Child<DbNeedMembers>(0);
  Platform::SyncWait(need->NeedMembersList()->Add(member));
  EXPECT_EQ(member->ParentList(), nullptr);
  need->NeedMembersList()->Register(true);  // as the client does after inserting the need
  EXPECT_EQ(member->ParentID(), 5);
  EXPECT_EQ(member->DbParent(), need);
  EXPECT_EQ(member->ParentList(), std::static_pointer_cast<IDbList>(need->NeedMembersList()));
  const auto members = need->MembersList()->TypedActive();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0], std::static_pointer_cast<IDbMembersChild>(member));
}

TEST_F(NeedsAndStories, ParentsMustMatchInKeyAndTable) {
  auto need = Need();
  // The child names parent 6 and the need has key 5. The check comes before the parent is stored,
  // so the child is still without one after the exception.
  auto member = Child<DbNeedMembers>(6);
  try {
    member->SetDbParent(need);
    FAIL() << "no error";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_STREQ(e.what(), "The given parent's rowID does not match ParentID.");
    EXPECT_EQ(e.ParamName(), "value");
  }
  EXPECT_EQ(member->DbParent(), nullptr);

  // The story has the same key, 5, as the photo's parent key, so the key check cannot be what
  // refuses it. The failure comes from the type: a photo of a need accepts only a need.
  auto story = FromJson<DbStoryMaster>({{"rowID", 5}, {"permissionsID", 1}});
  auto photo = Child<DbNeedPhotos>(5);
  EXPECT_THROW(photo->SetDbParent(story), std::bad_cast);

  photo->SetDbParent(need);
  ASSERT_NE(photo->ParentList(), nullptr);
  // The parent list is reached through the parent, so dropping the parent also drops the list, and
  // the permission lookup ends without a master.
  photo->SetDbParent(nullptr);  // detached
  EXPECT_EQ(photo->ParentList(), nullptr);
  EXPECT_EQ(Lookup(*photo).second, nullptr);

  auto link = Child<DbNeedStories>(5);  // never attached
  EXPECT_EQ(link->ParentList(), nullptr);
  EXPECT_EQ(Lookup(*link).second, nullptr);
}

TEST_F(NeedsAndStories, NeedPhotoPositionIsItsNumber) {
  auto photo = FromJson<DbNeedPhotos>({{"num", 3}, {"memberRoleID", 8}, {"memberPhotoID", 9}});
  EXPECT_EQ(photo->DisplayPosition(), 3);
  // The write has no effect: the position is answered from num, and both still read 3.
  photo->SetDisplayPosition(0);
  EXPECT_EQ(photo->DisplayPosition(), 3);
  EXPECT_EQ(photo->Num(), 3);
  const IDbPhotosChild& asPhoto = *photo;
  EXPECT_EQ(asPhoto.MemberRoleID(), 8);
  EXPECT_EQ(asPhoto.MemberPhotoID(), 9);
}

TEST_F(NeedsAndStories, StoryLinkHoldsOnlyAStoryAsItsReference) {
  // The key and type of the reference come from the storyID column alone, so they are known while
  // no story row has been set.
  auto link = FromJson<DbNeedStories>({{"parentID", 5}, {"storyID", 17}});
  EXPECT_EQ(link->ReferenceID(), 17);
  EXPECT_EQ(link->ReferenceType(), std::type_index(typeid(DbStoryMaster)));
  EXPECT_EQ(link->ReferenceRow(), nullptr);

  auto story = FromJson<DbStoryMaster>({{"rowID", 17}, {"permissionsID", 1}});
  link->SetReferenceRow(story);
  EXPECT_EQ(link->TypedReferenceRow(), story);
  // The cast fails before anything is stored, so the story set earlier stays. Null is accepted and
  // clears the reference.
  EXPECT_THROW(link->SetReferenceRow(Need()), std::bad_cast);
  EXPECT_EQ(link->TypedReferenceRow(), story);  // unchanged
  link->SetReferenceRow(nullptr);
  EXPECT_EQ(link->ReferenceRow(), nullptr);
}

TEST_F(NeedsAndStories, StoryReadFromJsonWritesItsTextsAndMembersTheirRoles) {
  Testing::TagSequence tags({1234567});
  auto story = FromJson<DbStoryMaster>(
      {{"memberRoleID", 4}, {"permissionsID", 8}, {"status", 1}, {"lastUpdated", "2026-03-01T10:00:00Z"}});
  EXPECT_EQ(story->ToRowString(), "(DEFAULT,4,NULL," + Text("") + ",NULL,NULL," + Text("") + "," + Text("") +
                                      ",'{}',NULL,NULL,0,NULL,NULL,0,NULL,False,0,NULL,NULL,NULL,0,0,8," +
                                      Utilities::ToSqlString(story->LastUpdated()) + ",1)");

  auto member = FromJson<DbStoryMembers>({{"parentID", 0}, {"memberRoleID", 3}});
  // rfind with start position 0 can match only at the very beginning, so this is a prefix test;
  // the rest of the tuple is not compared.
  EXPECT_EQ(member->ToRowString().rfind("(DEFAULT,0,0,3,NULL,NULL,", 0), 0u);  // no roles: NULL
  EXPECT_EQ(member->MemberRoleID(), 3);
}

TEST_F(NeedsAndStories, StoryMembersFindTheirPermissionSetThroughTheStory) {
  auto story = FromJson<DbStoryMaster>({{"rowID", 2}, {"memberRoleID", 4}, {"permissionsID", 8}});
  // A story read from JSON has no lists until they are built here, and a member's set can be
  // looked up through its list only after that.
  story->CreateDbLists(client_);
  EXPECT_THROW(story->CreateDbLists(client_), Platform::InvalidOperationException);
  ASSERT_EQ(story->GetDbLists().size(), 1u);
  EXPECT_EQ(story->GetDbLists()[0], std::static_pointer_cast<IDbList>(story->StoryMembersList()));

  auto member = Child<DbStoryMembers>(2);
  member->SetDbParent(story);
  EXPECT_EQ(Lookup(*member), std::make_pair(std::int64_t{8}, std::static_pointer_cast<IDbMasterParent>(story)));
  // The same order as for a need: the story's 8 applies first, the list's 30 then overrides it,
  // and the member's own 12 overrides both, without attaching the member again.
  story->SetStoryMembersPID(30);
  EXPECT_EQ(Lookup(*member).first, 30);
  member->SetPermissionsID(12);
  EXPECT_EQ(Lookup(*member).first, 12);
  EXPECT_EQ(std::static_pointer_cast<IDbMasterParent>(story)->MemberRoleID(), 4);
}

TEST(SphereRows, NewSphereWritesEmptyTextsAndNullLists) {
  Testing::TagSequence tags({1234567});
  auto sphere = DbRow::Create<DbSphereMaster>(DbStatusMasterKeys::Active);
  EXPECT_EQ(sphere->ToRowString(), "(DEFAULT,0," + Text("") + "," + Text("") +
                                       ",NULL,NULL,NULL,0,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL," +
                                       Utilities::ToSqlString(sphere->LastUpdated()) + ",1)");
  // Empty lists render as NULL above; with an element they become array literals, because the
  // tuple is rendered from the lists on each call. 0.5 is exact in binary, so its text has no
  // rounding digits.
  sphere->ChildSphereList()->Add(4);
  sphere->ChildSphereWeightList()->Add(0.5f);
  EXPECT_NE(sphere->ToRowString().find(",ARRAY[4],ARRAY[0.5],"), std::string::npos);
  EXPECT_EQ(DbSphereMaster::None, -1);
}

TEST(SphereRows, HashtagRaisesOnlyOnARealChange) {
  auto sphere = Live(DbRow::Create<DbSphereMaster>(DbStatusMasterKeys::Active));
  // Three writes give two events: clearing an unset column is no change. The event at index 1 is
  // the clearing one, so its old value is 5.
  Recorder recorder(*sphere);
  sphere->SetHashtag(std::nullopt);
  sphere->SetHashtag(5);
  sphere->SetHashtag(std::nullopt);
  ASSERT_EQ(recorder.changes.size(), 2u);
  EXPECT_EQ(recorder.changes[1].column, "sm2.hashtag");
  EXPECT_EQ(recorder.changes[1].type, ChangedEventType::ObjectNullable);
  EXPECT_EQ(recorder.changes[1].oldValue, ColumnValue(std::int64_t{5}));
}

TEST(SphereRows, DestroyLeavesTheRowAsItWas) {
  Testing::TagSequence tags({1234567});
  auto sphere = Live(FromJson<DbSphereMaster>(
      {{"rowID", 3}, {"name", "Gardening"}, {"childSphereList", {4}}, {"childSphereWeightList", {0.5}}}));
  const auto tuple = sphere->ToRowString();
  const auto children = sphere->ChildSphereList();
  Recorder recorder(*sphere);
  // Destroy is called through the graph interface. The tuple, the identity of the child list, its
  // contents and the event switch are compared separately, since a list that was emptied or
  // swapped could otherwise go unnoticed by a holder.
  TovixTools::Graphs::Core::IGraphNodeContents& contents = *sphere;
  contents.Destroy();
  EXPECT_EQ(sphere->ToRowString(), tuple);
  EXPECT_EQ(sphere->ChildSphereList(), children);
  EXPECT_EQ(children->Snapshot(), std::vector<std::int64_t>{4});
  EXPECT_TRUE(sphere->FireEvents());
  EXPECT_TRUE(recorder.changes.empty());
}

}  // namespace
}  // namespace Kelvora::Client::Tables

// Project tables against the test service: a project with members, a budget line, a document,
// a photo and a need link inserted together and read back with a second client; children added
// to a live project and a photo moved in the display order, seen by another client.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbProjectBudget.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectNeeds.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Platform/Async/SyncWait.h"
#include "tests/Integration/ServiceTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using namespace ServiceTesting;

// The one registration of this program's service (the completion tests share it).
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// Every column but the last-change time, which the insert stamps; times to whole seconds, as
// the time literal carries them.
template <typename T>
json Comparable(const T& row) {
  json out = json::object();
  row.WriteJson(out);
  out.erase("lastUpdated");
  for (json& value : out) {
    if (!value.is_string()) continue;
    const std::string text = value.get<std::string>();
    const auto dot = text.find('.');
    // Matches the 28-character form with seven fraction digits: 2026-01-02T03:04:05.1234567Z has
    // its dot at index 19. The first 20 characters are kept, giving 2026-01-02T03:04:05.0000000Z,
    // so fractions are cut, not rounded. Other strings are compared exactly.
    if (text.size() == 28 && text[10] == 'T' && dot == 19) value = text.substr(0, 20) + "0000000Z";
  }
  return out;
}

// Finds a row without relying on the order of the list, and gives null when the key is absent, so
// callers assert on the result before using it.
template <typename T>
std::shared_ptr<T> ByKey(const std::vector<std::shared_ptr<T>>& rows, std::int64_t key) {
  for (const auto& row : rows) {
    if (row->RowID() == key) return row;
  }
  return nullptr;
}

class ProjectsService : public ServiceTest {
 protected:
  // Returns a project that is not yet inserted. The caller decides whether children are cached
  // before the insert or added to the live row after it.
  static std::shared_ptr<DbProjectMaster> NewProject(KelvoraClient& client) {
    auto project = DbProjectMaster::Create(client, DbStatusMasterKeys::Active);
    project->SetMemberRoleID(420100);
    project->SetName("Community garden");
    // Single quotes and double dollars can both delimit strings in SQL, so text that was badly
    // escaped would show up when the columns are compared.
    project->SetShortDesc("Beds, tools and $$ 'quotes'");
    project->SetPermissionsID(5);
    project->SphereList()->Add(12);
    return project;
  }
  static std::shared_ptr<DbProjectMembers> NewMember(std::int64_t role, DbStatusMasterKeys status) {
    auto member = DbRow::Create<DbProjectMembers>(status);
    member->SetMemberRoleID(role);
    member->RoleIDList()->Add(3);
    return member;
  }
};

// All children are cached before the insert, so one call has to send the project and then each
// child under the project's new key.
TEST_F(ProjectsService, ProjectWithChildrenIsReadBackByAnotherClient) {
  KelvoraClient writer(BaseUrl());
  auto project = NewProject(writer);
  auto owner = NewMember(420100, DbStatusMasterKeys::Active);
  // A fixed UTC time with whole seconds loses nothing when Comparable cuts the fraction.
  owner->SetDateJoined(Platform::DateTime(2026, 1, 2, 3, 4, 5, Platform::DateTimeKind::Utc));
  // An invited member is still expected in the project's member count and in the active list
  // below, so both expect 2.
  auto invited = NewMember(420200, DbStatusMasterKeys::Invited);
  invited->SetMemberNotes("asked at the fair");
  // Budget lines come from the service in the app; here one is made from its columns.
  auto budget = DbRow::CreateForReading<DbProjectBudget>();
  // The amounts 120.5 and 20.25 are exact in binary, so they can be compared for equality after
  // the round trip.
  budget->ReadJson(json{{"shortDesc", "Seeds"},
                        {"currency", 978},
                        {"estimatedCosts", 120.5},
                        {"amountPaidUpFront", 20.25},
                        {"smartContractID", "0xab"},
                        {"status", 1}});
  budget->OnDeserialization();
  auto doc = DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active);
  doc->SetName("Plan");
  doc->SetURL("https://example.org/plan.pdf");
  auto photo = DbRow::Create<DbProjectPhotos>(DbStatusMasterKeys::Active);
  photo->SetMemberRoleID(420100);
  photo->SetMemberPhotoID(31);

  Wait(project->ProjectMembersList()->Add(owner));
  Wait(project->ProjectMembersList()->Add(invited));
  Wait(project->ProjectBudgetList()->Add(budget));
  Wait(project->ProjectDocsList()->Add(doc));
  Wait(project->ProjectPhotosList()->Add(photo));
  Wait(writer.Insert(project));
  // Insert alone is not enough to wait for, as the children follow the project. An empty result
  // means that none of the requests failed.
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  KelvoraClient reader(BaseUrl());
  auto read = Wait(reader.GetRow<DbProjectMaster>(project->RowID(), false));
  ASSERT_TRUE(read->DbListsCreated());
  // The writer's live row is the expected value, so its child counters and order list must have
  // kept up with what the service stored.
  EXPECT_EQ(Comparable(*read), Comparable(*project));
  EXPECT_EQ(read->ProjectMembersCount(), 2);
  EXPECT_EQ(read->ProjectBudgetCount(), 1);
  EXPECT_EQ(read->ProjectDocsCount(), 1);
  EXPECT_EQ(read->ProjectPhotosCount(), 1);
  // The order list holds photo numbers, which start at 0, so a single photo gives {0}.
  EXPECT_EQ(read->ProjectPhotosOrderList()->Snapshot(), std::vector<std::int32_t>{0});

  auto members = Wait(read->ProjectMembersList()->TypedGetActive());
  ASSERT_EQ(members.size(), 2u);
  for (const auto& written : {owner, invited}) {
    auto found = ByKey(members, written->RowID());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Comparable(*found), Comparable(*written));
    // Compares pointers: a child loaded through the list must refer to this very project object,
    // not to another copy of the same row.
    EXPECT_EQ(found->DbParent(), read);
  }
  auto budgets = Wait(read->ProjectBudgetList()->TypedGetActive());
  ASSERT_EQ(budgets.size(), 1u);
  EXPECT_EQ(Comparable(*budgets[0]), Comparable(*budget));
  auto docs = Wait(read->ProjectDocsList()->TypedGetActive());
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(Comparable(*docs[0]), Comparable(*doc));
  auto photos = Wait(read->ProjectPhotosList()->TypedGetActive());
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_EQ(Comparable(*photos[0]), Comparable(*photo));
  EXPECT_EQ(photos[0]->DisplayPosition(), 0);

  // The read-back children answer permission questions through the read-back project.
  std::int64_t pid = -1;
  // The document was given no set of its own, so the answer is the project and its set, 5.
  // Starting pid at -1 shows that the call wrote it.
  EXPECT_EQ(docs[0]->GetPermissionsInfo(typeid(DbProjectDocs), pid, false),
            std::static_pointer_cast<IDbMasterParent>(read));
  EXPECT_EQ(pid, 5);
}

// Here the project is already on the service, so each change to it must be sent as an update
// without another insert.
TEST_F(ProjectsService, LiveProjectNumbersNewChildrenAndSendsTheDisplayOrder) {
  KelvoraClient writer(BaseUrl());
  auto project = NewProject(writer);
  Wait(writer.Insert(project));

  std::vector<std::shared_ptr<DbProjectPhotos>> photos;
  for (std::int64_t memberPhoto : {31, 32, 33}) {
    auto photo = DbRow::Create<DbProjectPhotos>(DbStatusMasterKeys::Active);
    photo->SetMemberRoleID(420100);
    photo->SetMemberPhotoID(memberPhoto);
    // Waiting for each Add before the next makes the photos' numbers follow the loop: 31 gets 0,
    // 32 gets 1 and 33 gets 2.
    Wait(project->ProjectPhotosList()->Add(photo));
    photos.push_back(photo);
  }
  EXPECT_EQ(photos[2]->Num(), 2);
  // Moves the last photo to the front, turning the order {0, 1, 2} into {2, 0, 1}. The photos keep
  // their numbers; what changes is the project's order list.
  photos[2]->SetDisplayPosition(0);
  // A second kind of change on the same live row, the permission set for the project's tasks,
  // which must arrive along with the new order.
  project->ProjectTasksPID().SetPermissionsID(8);
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  KelvoraClient reader(BaseUrl());
  auto read = Wait(reader.GetRow<DbProjectMaster>(project->RowID(), false));
  EXPECT_EQ(read->ProjectPhotosCount(), 3);
  EXPECT_EQ(read->ProjectPhotosOrderList()->Snapshot(), (std::vector<std::int32_t>{2, 0, 1}));
  EXPECT_EQ(read->ProjectTasksPID().PermissionsID(), 8);
  auto readPhotos = Wait(read->ProjectPhotosList()->TypedGetActive());
  ASSERT_EQ(readPhotos.size(), 3u);
  auto moved = ByKey(readPhotos, photos[2]->RowID());
  ASSERT_NE(moved, nullptr);
  // Another client gets the position from the order list it read: number 2 stands first, so its
  // position is 0.
  EXPECT_EQ(moved->DisplayPosition(), 0);
  // The third photo was made with 33, which confirms that the moved row is the intended one.
  EXPECT_EQ(moved->MemberPhotoID(), 33);
}

TEST_F(ProjectsService, NeedLinkLoadsItsNeedOnce) {
  KelvoraClient writer(BaseUrl());
  auto need = DbNeedMaster::Create(writer, DbStatusMasterKeys::Active);
  need->SetMemberRoleID(420100);
  need->SetPermissionsID(6);
  // The need goes first because the link stores its key, which is known only after the insert.
  Wait(writer.Insert(need));
  auto project = NewProject(writer);
  Wait(writer.Insert(project));
  auto link = DbRow::Create<DbProjectNeeds>(DbStatusMasterKeys::Active);
  link->SetNeedID(need->RowID());
  // Added to a live project, so the link is sent now and the project's need counter has to be
  // updated on the service too.
  Wait(project->ProjectNeedsList()->Add(link));
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  KelvoraClient reader(BaseUrl());
  auto read = Wait(reader.GetRow<DbProjectMaster>(project->RowID(), false));
  EXPECT_EQ(read->ProjectNeedsCount(), 1);
  auto links = Wait(read->ProjectNeedsList()->TypedGetActive());
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]->NeedID(), need->RowID());
  // The link holds just the need's key; the need itself is fetched on this first request.
  auto loaded = Wait(reader.GetReference<DbNeedMaster>(links[0]));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->RowID(), need->RowID());
  // Shared pointers compare by address, so the second request must give back the object already
  // loaded. A fresh row with equal columns would fail.
  EXPECT_EQ(Wait(reader.GetReference<DbNeedMaster>(links[0])), loaded);
}

}  // namespace
}  // namespace Kelvora::Client::Tables

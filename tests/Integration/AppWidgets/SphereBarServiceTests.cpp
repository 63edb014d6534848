// Sphere bars against the test service: the signed-in member's sphere rows after switching a
// bar on and off (a quick on-off included), read by a second client, and a sub-bar's tiles for
// members seeded on the service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Kelvora.App/UI/SphereBarTemplates.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Engine/UI/Canvas.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbSphereMaster;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Checks what a sub-bar's toggle and tiles do when the app's managers talk to a running test
// service. The fixture signs Ana in, puts spheres 1 and 11 into a fake manager and builds the bar
// templates on a canvas. Each test clones a bar from them, acts on it and runs frames until a
// condition holds. Toggling returns before its writes are done, so Written has to come between a
// toggle and StoredRows. The pointer here is not read; it exists for the call that initialises it.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// Builds the row from literal column values without inserting it; the fixture hands it to the fake
// manager.
std::shared_ptr<DbSphereMaster> Sphere(std::int64_t id, const std::string& name) {
  return ReadRow<DbSphereMaster>({{"rowID", id},
                                  {"sphereCategory", 3},
                                  {"name", name},
                                  {"shortDesc", "s"},
                                  {"eSRBRating", 0},
                                  {"lastUpdated", "2026-01-01T00:00:00"},
                                  {"status", 1}});
}

class SphereBarService : public SignInTest {
 protected:
  SphereBarService() {
    // The cast gives null if the app's sphere manager is of another type, and the loop below would
    // then dereference null.
    spheres = std::dynamic_pointer_cast<FakeSphereManager>(AppManager::Spheres());
    for (const auto& [id, name] : std::vector<std::pair<std::int64_t, std::string>>{{1, "Arts"}, {11, "Music"}})
      spheres->rows[id] = Sphere(id, name);
    // Sphere 11 gets sphere 1 as its parent, which is why switching on the bar for 11 also leaves
    // a row for 1. This follows the loop because it shares the row object stored there.
    spheres->parents[11] = {spheres->rows[1]};
    ana = NewMember("ana@example.org");
    bo = NewMember("bo@example.org");
    cy = NewMember("cy@example.org");
    SignIn(ana.role);
    canvas = Platform::GameObject::Create("Canvas");
    canvas->AddComponent<Platform::RectTransform>()->SetSizeDelta({480, 800});
    canvas->AddComponent<Platform::Canvas>();
    templates = UI::BuildSphereBarTemplates(canvas);
  }
  std::shared_ptr<UI::SubSphereBarScript> MusicBar() {
    auto bar = UI::CloneTemplate(templates.subBar, canvas);
    bar->Initialize(spheres->rows[11]);
    return bar;
  }
  // Ana's sphere rows as another device reads them: "sphere:status".
  std::vector<std::string> StoredRows() {
    // A new client on every call shares no row objects with the app, so the texts show what the
    // service holds.
    Client::KelvoraClient reader(BaseUrl());
    const auto role = Run(reader.GetRow<DbMemberRoleMaster>(ana.role->MemberRoleID()));
    std::vector<std::string> texts;
    for (const auto& row : Run(role->MemberSpheresList()->GetAll()))
      texts.push_back(std::to_string(row->SphereID()) + ":" + Platform::ToString(row->Status()));
    return texts;
  }
  // Until the signed-in role's row for the sphere has that status and every write is out.
  void Written(std::int64_t sphereID, DbStatusMasterKeys status) {
    // The task count is tested on both sides of the lookup, because work can start while the
    // lookup runs to its end. The success test comes before the value is read, so a sphere without
    // a row just means another round.
    driver.RunUntil(
        [&] {
          if (database->Client()->CurrentTasks() != 0) return false;
          const auto row = Run(Extensions::TryGetSphere(members->Current(), sphereID));
          return row.success && row.value->Status() == status && database->Client()->CurrentTasks() == 0;
        },
        kManyFrames);
  }

  std::shared_ptr<FakeSphereManager> spheres;
  Member ana;
  Member bo;
  Member cy;
  std::shared_ptr<Platform::GameObject> canvas;
  UI::SphereBarTemplates templates;
};

TEST_F(SphereBarService, OnOffAndAQuickOnOffLeaveTheRowsTheToggleShows) {
  const auto bar = MusicBar();
  std::vector<std::int64_t> reported;
  const auto token = bar->OnChangeSphereInterest().Subscribe([&](std::int64_t id, bool) { reported.push_back(id); });
  bar->InterestedToggle()->SetIsOn(true);
  driver.RunUntil([&] { return reported.size() == 1; }, kManyFrames);
  // Waits on the parent's row; the empty task count covers the write for 11 as well.
  Written(1, DbStatusMasterKeys::Active);
  EXPECT_THAT(StoredRows(), UnorderedElementsAre("11:Active", "1:Active"));

  bar->InterestedToggle()->SetIsOn(false);
  // Switching off changes the row of 11 alone: the parent stays Active.
  Written(11, DbStatusMasterKeys::NotInterested);
  EXPECT_THAT(StoredRows(), UnorderedElementsAre("11:NotInterested", "1:Active"));

  // On and straight off again: the off waits for the on's writes.
  bar->InterestedToggle()->SetIsOn(true);
  bar->InterestedToggle()->SetIsOn(false);
  driver.RunUntil([&] { return reported.size() == 2; }, kManyFrames);
  // Row 11 had this status before the quick pair too, so here the wait rests on the task count
  // reaching zero.
  Written(11, DbStatusMasterKeys::NotInterested);
  EXPECT_THAT(StoredRows(), UnorderedElementsAre("11:NotInterested", "1:Active"));
}

TEST_F(SphereBarService, ASubBarShowsATileForEachSeededMember) {
  // The member manager holds their roles: their cards are made from them.
  for (const auto& member : {bo, cy}) (void)Run(members->GetRole(member.role->MemberRoleID()));
  const auto records = Run(members->SearchMembers({bo.role->MemberRoleID(), cy.role->MemberRoleID()}));
  ASSERT_EQ(records.size(), 2U);
  std::vector<std::shared_ptr<Data::ResultWithConnection>> results;
  // SetMembers takes records paired with their connection, so each one is wrapped first.
  for (const auto& record : records) results.push_back(Run(Extensions::AddConnection(record)));
  const auto bar = MusicBar();
  bar->SetOpen(true);
  std::vector<std::int64_t> tiles;
  Run(bar->SetMembers(results, [&](const auto& tile) {
    tiles.push_back(tile->ID());
    // The arguments are the parent sphere and the bar's own sphere, as set up in the fixture.
    tile->AddConnectionListener(1, 11);
  }));
  EXPECT_THAT(tiles, UnorderedElementsAre(bo.role->MemberRoleID(), cy.role->MemberRoleID()));
  const auto content = bar->viewWindowContent->Owner();
  ASSERT_EQ(content->ChildCount(), 2U);
  // The first child may be either member, so the checks below use only what both tiles share.
  const auto first = content->GetChild(0)->GetComponent<UI::PersonIcons::MemberIconScript>();
  EXPECT_EQ(first->nameText->GetText(), UI::KVText::Literal("Role 0") + "\n" + UI::KVText::Literal(""));
  // The test sets up no connection between Ana and these members, so the icon stays hidden.
  EXPECT_FALSE(first->connectionIcon->ActiveSelf());
}

}  // namespace
}  // namespace Kelvora::App::Testing

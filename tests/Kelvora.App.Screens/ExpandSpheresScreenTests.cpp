// The expand-spheres screen on the test service: a small sphere graph and member-sphere rows
// written by another client, the real sphere manager reading the graph, the recording
// transport counting what the screen reads and writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App.Screens/LC/LCExpandSpheresScreenScript.h"
#include "Kelvora.App.Screens/LC/LCSomeoneProfileScreenScript.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/Button.h"
#include "Kelvora.Client/WhereQuery.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberSpheres;
using Client::Tables::DbSphereMaster;
using Category = Client::Tables::DbSphereCategories::Keys;
using Screens::LC::LCExpandSpheresScreenScript;
using S = Client::DbStatusMasterKeys;
using ::testing::UnorderedElementsAre;

// Only the call in this initialiser matters: it registers the service environment during static
// initialisation, before the tests run. Nothing reads the pointer afterwards.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kExpand = ScreenName::LCExpandSpheres;

// The constructor works in dependency order: photo row, permission set, spheres, the manager's
// cache, then the members. Tests that need sphere rows add them before SignIn, drive the bars of
// the open screen, and compare the toggles with what StoredRows reads through the seeding client.
class ExpandSpheres : public ScreenTest {
 protected:
  ExpandSpheres() {
    // Member searches join the default photo row and show only roles the viewer may see.
    (void)Run(Screens::SeedSystemImages(seeder, photoStore, "kelvora-photos", 999999));
    // The set is filled the way a read row is, JSON and then OnDeserialization, and a deep copy of
    // it is inserted. The copy's row ID is taken after the wait and Person puts it on each role,
    // so this must stay ahead of the first Person call.
    auto set = Client::DbRow::CreateForReading<Client::Tables::DbPermissionsMaster>();
    set->ReadJson(nlohmann::json{{"everyoneFlags", static_cast<int>(Client::PermissionsFlags::View)}, {"status", 1}});
    set->OnDeserialization();
    auto viewable = set->DeepCopy();
    Client::ServiceTesting::Wait(writer.Insert(viewable));
    viewableSet = viewable->RowID();
    arts = InsertSphere("Arts", Category::Primary);
    business = InsertSphere("Business", Category::Primary);
    painting = InsertSphere("Painting", Category::Standard, arts);
    sculpture = InsertSphere("Sculpture", Category::Standard, arts);
    finance = InsertSphere("Finance", Category::Standard, business);
    Flush();
    // This has to follow the Flush, so that the manager reads a graph that is completely written.
    // StoredRows later takes its sphere names from the same manager.
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
    me = Person("mia@example.org");
    dan = Person("dan@example.org");
  }

  void Flush() { EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty()); }
  Member Person(const std::string& email) {
    auto member = NewMember(email);
    member.account->SetMembershipType(1);
    member.role->SetPermissionsID(viewableSet);
    Flush();
    return member;
  }
  // Writes the role's row directly, without a toggle, so nothing cascades to the primary sphere.
  // That lets a test set up states the screen itself would not produce.
  void AddSphere(const Member& member, const std::shared_ptr<DbSphereMaster>& sphere, S status = S::Active) {
    auto row = Client::DbRow::Create<DbMemberSpheres>(status);
    row->SetSphereID(sphere->RowID());
    Client::ServiceTesting::Wait(member.role->MemberSpheresList()->Add(row));
    Flush();
  }
  // Requests that change a row on the service.
  std::size_t Writes() const {
    // The rfind with position 0 is a prefix test: a POST counts only when its path begins with
    // "database", so a POST that merely searches elsewhere is not taken for a write. A PATCH
    // counts whatever its path.
    const auto requests = transport->Requests();
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [](const auto& r) {
      return r.Method == "PATCH" || (r.Method == "POST" && r.Path.rfind("database", 0) == 0);
    }));
  }
  // Relies on the alias ms3 in the text of the member search. If the query renamed it, the count
  // would stay 0 and the expectation of exactly one search would fail.
  std::size_t SearchesOf(const std::shared_ptr<DbSphereMaster>& sphere) const {
    const auto needle = "ms3.sphereID = " + std::to_string(sphere->RowID());
    const auto texts = transport->Searches();
    return static_cast<std::size_t>(std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
      return text.find(needle) != std::string::npos;
    }));
  }

  std::shared_ptr<LCExpandSpheresScreenScript> Screen() {
    return Platform::SceneManager::FindComponent<LCExpandSpheresScreenScript>();
  }
  // Null covers both a sphere without an entry and an entry with an empty list. When a sphere has
  // several bars, the first one stands for it.
  std::shared_ptr<UI::SphereBarScript> Bar(const std::shared_ptr<DbSphereMaster>& sphere) {
    const auto& bars = Screen()->Bars();
    const auto found = bars.find(sphere->RowID());
    return found == bars.end() || found->second.empty() ? nullptr : found->second.front();
  }
  // The bar must exist, as it is used unchecked: for a sub-sphere, open its primary sphere's bar
  // first.
  bool On(const std::shared_ptr<DbSphereMaster>& sphere) { return Bar(sphere)->InterestedToggle()->IsOn(); }
  void OpenBar(const std::shared_ptr<DbSphereMaster>& sphere) {
    Bar(sphere)->SetOpen(true);
    Idle();
  }
  // Works for sub-spheres only, since the cast result is used unchecked. Children without a member
  // icon are skipped, and the IDs returned are compared with member role IDs.
  std::vector<std::int64_t> Tiles(const std::shared_ptr<DbSphereMaster>& sphere) {
    const auto bar = std::dynamic_pointer_cast<UI::SubSphereBarScript>(Bar(sphere));
    std::vector<std::int64_t> ids;
    for (const auto& child : bar->viewWindowContent->Owner()->Children()) {
      if (const auto tile = child->GetComponent<UI::PersonIcons::MemberIconScript>()) ids.push_back(tile->ID());
    }
    return ids;
  }
  // The signed-in role's sphere rows as another device reads them: "name:status".
  std::vector<std::string> StoredRows() {
    const auto rows = Client::ServiceTesting::Wait(
        seeder->SearchRows<DbMemberSpheres>(Client::WhereQuery::From(DbMemberSpheres::GetParentCondition(me.role->MemberRoleID())), false));
    std::vector<std::string> texts;
    for (const auto& row : rows) {
      const auto name = AppManager::Spheres()->Item(row->SphereID())->Name().value_or("");
      texts.push_back(name + ":" + Platform::ToString(row->Status()));
    }
    return texts;
  }
  // Pass a sphere the cascade changes, not just the one that was toggled, or the wait may end
  // before the cascade is visible. The outcome of RunUntil is not checked, so running out of
  // frames shows up in the expectations that follow.
  void Settled(const std::shared_ptr<DbSphereMaster>& sphere, S status) {
    driver.RunUntil(
        [&] {
          // Pending client tasks are ruled out first, so the role's row is looked up only once the
          // toggle's own writes are no longer in flight.
          if (database->Client()->CurrentTasks() != 0) return false;
          const auto row = Run(Extensions::TryGetSphere(members->Current(), sphere->RowID()));
          return row.success && row.value->Status() == status;
        },
        kManyFrames);
    Idle();
  }

  std::int64_t viewableSet = 0;
  // Arts and Business are primary; Painting and Sculpture belong to Arts, Finance to Business.
  std::shared_ptr<DbSphereMaster> arts, business, painting, sculpture, finance;
  Member me, dan;
};

TEST_F(ExpandSpheres, TogglesShowActiveRowsAndShowingOrOpeningWritesNothing) {
  const auto eve = Person("eve@example.org");
  // A sub-sphere selected without its primary sphere: a toggle set the ordinary way would select
  // the primary sphere too.
  AddSphere(me, painting);
  AddSphere(me, sculpture, S::NotInterested);
  AddSphere(me, finance, S::NotInterested);
  AddSphere(dan, painting);
  AddSphere(eve, painting);
  SignIn(me.role);
  // Cleared after SignIn, so the search and write counts below cover the screen alone.
  transport->Clear();
  Open(kExpand);

  // One bar per primary sphere; the sub-bars come with the first opening.
  ASSERT_TRUE(Bar(arts) && Bar(business));
  EXPECT_EQ(Bar(painting), nullptr);
  EXPECT_FALSE(On(arts));
  EXPECT_FALSE(On(business));
  OpenBar(arts);
  OpenBar(business);
  EXPECT_TRUE(On(painting));
  EXPECT_FALSE(On(arts));
  EXPECT_FALSE(On(sculpture));  // rows, but not Active ones
  EXPECT_FALSE(On(finance));
  // Opening Arts built the Painting bar and set its toggle, yet no member search ran: that waits
  // until Painting itself is opened.
  EXPECT_EQ(SearchesOf(painting), 0U);

  // A sub-bar searches its members at its first opening only.
  OpenBar(painting);
  // Three roles have an active Painting row, but only two tiles are expected: the signed-in role
  // is left out of its own results.
  EXPECT_THAT(Tiles(painting), UnorderedElementsAre(dan.role->MemberRoleID(), eve.role->MemberRoleID()));
  Bar(painting)->SetOpen(false);
  OpenBar(painting);
  EXPECT_EQ(SearchesOf(painting), 1U);
  // Nobody else in it: an empty bar.
  OpenBar(finance);
  EXPECT_TRUE(Tiles(finance).empty());
  EXPECT_EQ(Writes(), 0U);
  EXPECT_THAT(StoredRows(), UnorderedElementsAre("Painting:Active", "Sculpture:NotInterested", "Finance:NotInterested"));
}

TEST_F(ExpandSpheres, AMemberNotYetConnectedOpensAnUnsentRequestOnTheMainSphereAndTheSubSphere) {
  AddSphere(dan, sculpture);
  SignIn(me.role);
  Open(kExpand);
  OpenBar(arts);
  OpenBar(sculpture);
  const auto bar = std::dynamic_pointer_cast<UI::SubSphereBarScript>(Bar(sculpture));
  // With exactly one child, the tile clicked below can only be Dan's.
  ASSERT_EQ(bar->viewWindowContent->Owner()->ChildCount(), 1U);
  const auto tile = bar->viewWindowContent->Owner()->GetChild(0);
  ASSERT_TRUE(tile->GetComponent<Platform::Button>()->Click());
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LCSomeoneProfile);
  const auto step = Platform::SceneManager::FindComponent<Screens::LC::LCSomeoneProfileScreenScript>();
  ASSERT_NE(step, nullptr);
  const auto request = step->Connection();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->RequesteeMRID(), dan.role->MemberRoleID());
  EXPECT_EQ(request->Status(), S::Inactive);
  // The comparison is ordered: the primary sphere comes first, although Dan has a row for
  // Sculpture only.
  EXPECT_EQ(request->SphereList()->Snapshot(), (std::vector<std::int64_t>{arts->RowID(), sculpture->RowID()}));
}

TEST_F(ExpandSpheres, TheMembersOwnTogglesWriteTheCascadeReadBackByAnotherClient) {
  SignIn(me.role);
  Open(kExpand);
  OpenBar(arts);

  // A sub-sphere on: it and its primary sphere are selected; the primary bar follows.
  Bar(painting)->InterestedToggle()->SetIsOn(true);
  // Painting was toggled, but the wait is on Arts, whose row exists only because of the cascade.
  Settled(arts, S::Active);
  EXPECT_THAT(StoredRows(), UnorderedElementsAre("Painting:Active", "Arts:Active"));
  EXPECT_TRUE(On(arts));

  // The primary sphere off: it and its sub-spheres are deselected; the sub-bar follows.
  Bar(arts)->InterestedToggle()->SetIsOn(false);
  Settled(painting, S::NotInterested);
  // Deselecting keeps the rows and changes their status. Sculpture never had a row, and switching
  // Arts off does not create one.
  EXPECT_THAT(StoredRows(), UnorderedElementsAre("Painting:NotInterested", "Arts:NotInterested"));
  EXPECT_FALSE(On(painting));
}

}  // namespace
}  // namespace Kelvora::App::Testing

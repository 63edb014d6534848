// The sphere and hashtag operations of Extensions against the test service: main sphere and
// sub-spheres of a sphere-tagged row read back by a second client (and nothing sent when nothing
// changes), sub-sphere hashtag texts, and a member role joining spheres.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Integration/AppManagers/ThreadNotingSpheres.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbHashtagMaster;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberSpheres;
using Client::Tables::DbSphereMaster;
using Ids = std::vector<std::int64_t>;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Exercises the sphere and hashtag helpers of Extensions with two clients: the inherited writer
// prepares rows, and the client inside database holds the live copies the helpers work on. The
// fixture fills AppManager's static slots, which is how the helpers reach the database and the
// sphere manager without being handed them. Where sent requests matter, the order is fixed:
// prepare rows, Settle, clear the transport, make the call, Settle again, then check. Without the
// first Settle, requests left over from the preparation could be counted as the call's own.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class ExtensionsSpheresService : public ManagerServiceTest {
 protected:
  // The body runs after every member is initialised, so screens and spheres, declared below with
  // default initialisers, already exist when they go into the slots.
  ExtensionsSpheresService() : database(NewStart()) {
    AppManager::SetScreens(screens);
    AppManager::SetDatabase(database);
    AppManager::SetSpheres(spheres);
  }

  // A hashtag row (a sphere-tagged row) with that sphere list, written by the other client and
  // read live by the app's client.
  std::shared_ptr<DbHashtagMaster> TaggedRow(const Ids& sphereList,
                                             DbStatusMasterKeys status = DbStatusMasterKeys::Active,
                                             const std::string& name = "#tagged") {
    auto row = DbRow::Create<DbHashtagMaster>(status);
    row->SetName(name);
    // The list is filled before the insert, so the row already has its spheres when the app's
    // client reads it.
    row->SphereList()->Populate(sphereList);
    Wait(writer.Insert(row));
    return Wait(database->Client()->GetRow<DbHashtagMaster>(row->RowID(), false));
  }
  // A sphere row held by the sphere manager under its id.
  std::shared_ptr<DbSphereMaster> Sphere(std::int64_t id, const std::string& name,
                                         std::optional<std::int64_t> hashtag = std::nullopt) {
    // The sphere row is never inserted through a client; it lives only in the fake's map. The id
    // is the map key and is not written into the row, and a second call with the same id replaces
    // the first sphere.
    auto sphere = DbRow::Create<DbSphereMaster>(DbStatusMasterKeys::Active);
    sphere->SetName(name);
    sphere->SetHashtag(hashtag);
    spheres->rows[id] = sphere;
    return sphere;
  }
  std::shared_ptr<DbMemberRoleMaster> Role() {
    // Each call takes the next number, so a test that needs several roles, such as one per loop
    // case, gets distinct ones: 6000, then 6001.
    const auto id = DbMemberRoleMaster::CreateID(nextMember++, 0);
    auto role = DbMemberRoleMaster::Create(writer, id, DbStatusMasterKeys::Active);
    role->SetPermissionsID(5);
    Wait(writer.Insert(role));
    return Wait(database->Client()->GetRow<DbMemberRoleMaster>(id));
  }
  // Adds the sphere row through the writer's own copy of the role, not the app's object passed in,
  // so callers run Settle before using the role. The inner Wait fetches that copy and the outer
  // one waits for the add. The returned row is the writer's object, good for comparing row ids.
  std::shared_ptr<DbMemberSpheres> AddMemberSphere(const std::shared_ptr<DbMemberRoleMaster>& role,
                                                   std::int64_t sphereID, DbStatusMasterKeys status,
                                                   const Ids& connections) {
    auto row = DbRow::Create<DbMemberSpheres>(status);
    row->SetSphereID(sphereID);
    row->ConnectionMRIDList()->Populate(connections);
    Wait(Wait(writer.GetRow<DbMemberRoleMaster>(role->MemberRoleID()))->MemberSpheresList()->Add(row));
    return row;
  }
  // Waits for the writer first and then for the app's client, and expects both to come back with
  // nothing to report. The checks are EXPECT, so a failure is recorded and the test goes on.
  void Settle() {
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Wait(database->Client()->WaitUntilFinished()).empty());
  }
  // The role's sphere rows as the service holds them, any status, by row id.
  std::vector<std::shared_ptr<DbMemberSpheres>> ServiceSpheres(const std::shared_ptr<DbMemberRoleMaster>& role) {
    // A new client has no rows loaded by earlier steps, so the result does not come from the
    // objects the test has just changed.
    Client::KelvoraClient reader(BaseUrl());
    return Wait(Wait(reader.GetRow<DbMemberRoleMaster>(role->MemberRoleID()))->MemberSpheresList()->GetAll());
  }

  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  std::shared_ptr<AppManager::DatabaseManager> database;
  // Kept as the concrete fake, not its interface, so tests can reach its rows map directly.
  std::shared_ptr<FakeSphereManager> spheres = std::make_shared<FakeSphereManager>();
  std::int64_t nextMember = 6000;
};

// Each change made on the app's live row, then read back by a second client; an unchanged list
// sends nothing at all.
TEST_F(ExtensionsSpheresService, MainAndSubSpheresFollowTheListConventionAndSendOnlyRealChanges) {
  struct Case {
    const char* name;
    Ids before;
    std::function<void(DbHashtagMaster&)> change;
    Ids after;
  };
  // Element 0 is the main sphere and the rest are sub-spheres. Sub-spheres 8 and 9 on an empty
  // list give {-1, 8, 9}, with -1 holding the main place, while setting -1 as main on {3, 4, 5}
  // empties the whole list.
  const std::vector<Case> cases = {
      {"main on an empty list", {}, [](auto& row) { Extensions::SetMainSphere(row, 7); }, {7}},
      {"main replaces element 0", {3, 4, 5}, [](auto& row) { Extensions::SetMainSphere(row, 7); }, {7, 4, 5}},
      {"no main clears everything", {3, 4, 5}, [](auto& row) { Extensions::SetMainSphere(row, -1); }, {}},
      {"no main on an empty list", {}, [](auto& row) { Extensions::SetMainSphere(row, -1); }, {}},
      {"same main", {7, 4}, [](auto& row) { Extensions::SetMainSphere(row, 7); }, {7, 4}},
      {"sub-spheres by list",
       {3, 4, 5},
       [](auto& row) {
         Extensions::SetSubSpheres(row, Ids{8, 9});
       },
       {3, 8, 9}},
      {"sub-spheres by arguments", {3, 4, 5}, [](auto& row) { Extensions::SetSubSpheres(row, 8, 9); }, {3, 8, 9}},
      {"sub-spheres without a main", {}, [](auto& row) { Extensions::SetSubSpheres(row, 8, 9); }, {-1, 8, 9}},
      {"no sub-spheres", {3, 4}, [](auto& row) { Extensions::SetSubSpheres(row); }, {3}},
      {"same sub-spheres",
       {3, 8, 9},
       [](auto& row) {
         Extensions::SetSubSpheres(row, Ids{8, 9});
       },
       {3, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new row per case keeps one case's list from leaking into the next.
    const auto row = TaggedRow(c.before);
    Settle();
    transport->Clear();

    c.change(*row);
    Settle();

    EXPECT_THAT(row->SphereList()->Snapshot(), ElementsAreArray(c.after));
    // Both sides are booleans: {7, 4} set to main 7 must send nothing, while {3, 4, 5} becoming
    // {7, 4, 5} must send at least one request. How many are sent is not checked.
    EXPECT_EQ(transport->Requests().empty(), c.after == c.before);
    Client::KelvoraClient reader(BaseUrl());
    EXPECT_THAT(Wait(reader.GetRow<DbHashtagMaster>(row->RowID()))->SphereList()->Snapshot(),
                ElementsAreArray(c.after));
  }
}

TEST_F(ExtensionsSpheresService, SubSphereHashtagsTakeTheHashtagOrTheNameInListOrder) {
  const auto hashtag = TaggedRow({}, DbStatusMasterKeys::Active, "#garden");
  Sphere(3, "Main");
  Sphere(4, "Gardening", hashtag->RowID());
  Sphere(5, "Music");

  EXPECT_EQ(Wait(Extensions::GetSubSphereHashtags(TaggedRow({}))), "");
  EXPECT_EQ(Wait(Extensions::GetSubSphereHashtags(TaggedRow({3}))), "");
  // Sphere 3 is skipped as the main one, 4 gives its hashtag text and 5, having none, gives its
  // name. The next line swaps 4 and 5 to show that the order comes from the row.
  EXPECT_EQ(Wait(Extensions::GetSubSphereHashtags(TaggedRow({3, 4, 5}))), "#garden, Music");
  EXPECT_EQ(Wait(Extensions::GetSubSphereHashtags(TaggedRow({3, 5, 4}))), "Music, #garden");

  EXPECT_EQ(Wait(Extensions::GetHashtag(spheres->rows[5])), std::nullopt);
  EXPECT_EQ(Wait(Extensions::GetDbHashtag(spheres->rows[4]))->RowID(), hashtag->RowID());
}

// A hashtag text is answered even when empty; only a sphere without hashtag gives its name.
TEST_F(ExtensionsSpheresService, AnEmptyHashtagTextStaysAndOnlyAMissingHashtagFallsBackToTheName) {
  Sphere(3, "Main");
  const auto blank = Sphere(4, "Gardening", TaggedRow({}, DbStatusMasterKeys::Active, "")->RowID());
  const auto untagged = Sphere(5, "Music");

  EXPECT_EQ(Wait(Extensions::GetHashtag(blank)), std::optional<std::string>(""));
  EXPECT_EQ(Wait(Extensions::GetHashtagOrName(blank)), "");
  EXPECT_EQ(Wait(Extensions::GetHashtagOrName(untagged)), "Music");
  // Sphere 4 contributes an empty text that is still joined, hence the leading separator before
  // Music.
  EXPECT_EQ(Wait(Extensions::GetSubSphereHashtags(TaggedRow({3, 4, 5}))), ", Music");
}

TEST_F(ExtensionsSpheresService, HashtagsAndSubSpheresThatCannotBeFoundFail) {
  // This hashtag row does exist at the service, so sphere 4 fails because of the status, while
  // sphere 5 points to an id the test never created.
  const auto inactive = TaggedRow({}, DbStatusMasterKeys::Inactive, "#gone");
  Sphere(3, "Main");
  Sphere(4, "Old tag", inactive->RowID());
  Sphere(5, "Missing tag", 987654);

  for (const std::int64_t id : {4, 5}) {
    SCOPED_TRACE(id);
    EXPECT_THROW(Wait(Extensions::GetHashtagOrName(spheres->rows[id])), Platform::KeyNotFoundException);
  }
  // The main sphere 3 is known; 77 was never put in the map, so here the sphere lookup itself
  // fails.
  EXPECT_THROW(Wait(Extensions::GetSubSphereHashtags(TaggedRow({3, 77}))), Platform::KeyNotFoundException);
}

// The sphere graph belongs to the main thread: every sub-sphere is looked up there, whether the
// call starts on the main thread (its hashtag reads continue on workers) or on a worker.
TEST_F(ExtensionsSpheresService, SubSpheresAreLookedUpOnTheMainThreadOnly) {
  Sphere(3, "Main");
  Sphere(4, "Gardening", TaggedRow({}, DbStatusMasterKeys::Active, "#garden")->RowID());
  Sphere(5, "Music", TaggedRow({}, DbStatusMasterKeys::Active, "#music")->RowID());
  // Wraps the same fake, so the spheres added above are still found through it.
  const auto noting = std::make_shared<ThreadNotingSpheres>(spheres);
  AppManager::Reset();  // the slots again, the sphere manager's noting its lookups
  AppManager::SetScreens(screens);
  AppManager::SetDatabase(database);
  AppManager::SetSpheres(noting);
  const auto row = TaggedRow({3, 4, 5});

  EXPECT_EQ(Wait(Extensions::GetSubSphereHashtags(row)), "#garden, #music");
  EXPECT_EQ(Wait(Platform::Run([row] { return Extensions::GetSubSphereHashtags(row); })), "#garden, #music");
  // Two calls times two sub-spheres, 4 and 5, make four; the main sphere is not looked up. The
  // exact count also proves that the zero below is not just a lack of lookups.
  EXPECT_EQ(noting->lookups.load(), 4);
  EXPECT_EQ(noting->offMainThread.load(), 0);
}

TEST_F(ExtensionsSpheresService, TryGetSphereFindsTheRowWhateverItsStatus) {
  const auto role = Role();
  const auto left = AddMemberSphere(role, 7, DbStatusMasterKeys::Inactive, {});
  Settle();

  const auto found = Wait(Extensions::TryGetSphere(role, 7));
  // ASSERT stops the test here, since the next lines dereference the value.
  ASSERT_TRUE(found);
  EXPECT_EQ(found.value->RowID(), left->RowID());
  EXPECT_EQ(found.value->Status(), DbStatusMasterKeys::Inactive);
  const auto missing = Wait(Extensions::TryGetSphere(role, 8));
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.value, nullptr);
}

TEST_F(ExtensionsSpheresService, SelectSphereReactivatesALeftSphereAndAppendsOnlyNewConnections) {
  const auto role = Role();
  const auto left = AddMemberSphere(role, 7, DbStatusMasterKeys::Inactive, {11});
  Settle();

  // Of these, 11 is already held and is skipped, 12 is appended once despite appearing twice, and
  // 13 is appended, giving 11, 12, 13.
  Wait(Extensions::SelectSphere(role, 7, {11, 12, 12, 13}));
  Settle();

  const auto rows = ServiceSpheres(role);
  ASSERT_EQ(rows.size(), 1u);
  // One row with the old id shows that the inactive row was reused and no second one was added
  // beside it.
  EXPECT_EQ(rows[0]->RowID(), left->RowID());
  EXPECT_EQ(rows[0]->Status(), DbStatusMasterKeys::Active);
  EXPECT_THAT(rows[0]->ConnectionMRIDList()->Snapshot(), ElementsAre(11, 12, 13));
}

TEST_F(ExtensionsSpheresService, SelectSphereInsertsOneNewRowAlreadyHoldingItsConnections) {
  struct Case {
    const char* name;
    Ids add;
    Ids held;
  };
  const std::vector<Case> cases = {{"no connections", {}, {}}, {"connections once each", {11, 11, 12}, {11, 12}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own role, because the check below expects exactly one sphere row per
    // role.
    const auto role = Role();
    Settle();
    transport->Clear();

    Wait(Extensions::SelectSphere(role, 9, c.add));
    Settle();

    // The row goes out whole in its insert: no update of the sphere row follows it (the role's
    // count update does).
    for (const auto& request : transport->Requests()) {
      if (request.Method != "POST") {
        EXPECT_THAT(request.Path, ::testing::Not(::testing::HasSubstr("ms3")));
      }
    }
    const auto rows = ServiceSpheres(role);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->SphereID(), 9);
    EXPECT_EQ(rows[0]->Status(), DbStatusMasterKeys::Active);
    EXPECT_THAT(rows[0]->ConnectionMRIDList()->Snapshot(), ElementsAreArray(c.held));
  }
}

TEST_F(ExtensionsSpheresService, SelectingNoSphereDoesNothing) {
  const auto role = Role();
  Settle();
  transport->Clear();

  // A connection is passed on purpose, so the call has something to store and only the missing
  // sphere can make it do nothing.
  Wait(Extensions::SelectSphere(role, DbSphereMaster::None, {11}));
  Settle();

  EXPECT_THAT(transport->Requests(), IsEmpty());
  EXPECT_THAT(ServiceSpheres(role), IsEmpty());
}

}  // namespace
}  // namespace Kelvora::App::Testing

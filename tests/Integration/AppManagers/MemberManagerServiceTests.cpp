// The member manager against the test service: lookups that send nothing or fail with their
// texts, role lists answered from the map, the e-mail lookup (case and LIKE characters), one
// object per key, the membership caches, the temporary account with its roles, and the
// temporary ids of contacts. Requests are counted on the recording transport.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Kelvora.App/ManagerSteps.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberEmails;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbPermissionsMaster;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using RoleList = AppManager::MemberManager::RoleList;

// The unnamed namespace gives the constant internal linkage, so other test sources can define the
// same name without a clash at link time.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// Keeps the order of the list, so one helper serves both the ordered and the unordered checks.
std::vector<std::int64_t> Ids(const RoleList& roles) {
  std::vector<std::int64_t> ids;
  for (const auto& role : roles) ids.push_back(role->MemberRoleID());
  return ids;
}

// The message of what `call` throws as E ("" when it throws nothing).
template <typename E>
std::string Failure(const std::function<void()>& call) {
  // An exception of another type is not caught and travels on to the caller. That allows two
  // Failure calls to be nested, one for each exception type.
  try {
    call();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

// The manager works on the client of database, whereas the helpers write through writer. A row
// inserted by a helper is therefore unknown to the manager until it asks the service.
class MemberManagerService : public ManagerServiceTest {
 protected:
  MemberManagerService() : database(NewStart()), manager(std::make_shared<AppManager::MemberManager>(database)) {
    // The constructor does not register the manager with AppManager. The contact test does so
    // itself, after checking what happens without it.
    AppManager::SetScreens(screens);
    AppManager::SetDatabase(database);
  }

  // An account written by another client.
  std::shared_ptr<DbMemberData> InsertAccount(std::int32_t roleQuantity,
                                              DbStatusMasterKeys status = DbStatusMasterKeys::Active) {
    auto account = DbMemberData::Create(status);
    // This is just the number stored on the account. No role rows are written here, so a test that
    // needs them inserts them with InsertRole.
    account->SetRoleQuantity(roleQuantity);
    Wait(writer.Insert(account));
    return account;
  }
  // A role of `member` written by another client, with an active e-mail row when `email` is given.
  std::int64_t InsertRole(std::int64_t member, std::int32_t index, std::optional<std::string> email = std::nullopt) {
    auto role =
        DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(member, index), DbStatusMasterKeys::Active);
    role->SetPermissionsID(5);
    Wait(writer.Insert(role));
    // The e-mail row is added through the role's own list, after the role has been written.
    if (email) {
      auto row = Client::DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Active);
      row->SetEmail(*email);
      Wait(role->MemberEmailsList()->Add(row));
    }
    // Waits until the service has everything, so that a lookup right after this call finds the
    // row. EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    return role->MemberRoleID();
  }
  // Requests sent by the manager's client (searches, counts and inserts).
  [[nodiscard]] std::size_t Sent() const { return transport->Reads(); }

  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  // Comes before manager, which is constructed from it; on destruction the order is reversed and
  // the manager goes first.
  std::shared_ptr<AppManager::DatabaseManager> database;
  std::shared_ptr<AppManager::MemberManager> manager;
};

TEST_F(MemberManagerService, RefusedIdsSendNothingAndEveryFailureHasItsText) {
  const auto inactive = InsertAccount(1, DbStatusMasterKeys::Inactive)->RowID();
  // Takes the first temporary role id, so the lookups below run while a temporary contact exists.
  // Role ids carry the account in id / 100, so -200 belongs to account -2, the one tried as
  // temporary.
  EXPECT_EQ(manager->CreateTempID(std::make_shared<Data::DeviceContact>()), -200);
  auto& m = *manager;
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string notFound;      // the KeyNotFoundException text ("" : none)
    std::string invalid;       // the InvalidOperationException text ("" : none)
    // Defaults to zero, so a case that names no count claims that the call was answered without
    // the service.
    std::size_t requests = 0;  // sent by the call
  };
  const std::string notSignedIn = "Attempted to access signed-in member when no member is signed in.";
  // Negative ids are turned away locally: the Try calls give an empty result, the others throw a
  // text with the id in it. Unknown or inactive positive ids cost one request and fail with the
  // text of the row lookup instead.
  const std::vector<Case> cases = {
      {"TryGetData(-1)", [&] { EXPECT_FALSE(Wait(m.TryGetData(-1))); }, "", ""},
      {"TryGetData(temporary)", [&] { EXPECT_FALSE(Wait(m.TryGetData(-2))); }, "", ""},
      {"TryGetRole(-100)", [&] { EXPECT_FALSE(Wait(m.TryGetRole(std::int64_t{-100}))); }, "", ""},
      {"GetData(-1)", [&] { (void)Wait(m.GetData(-1)); }, "No member with ID -1 was found.", ""},
      {"GetRole(-100)", [&] { (void)Wait(m.GetRole(-100)); }, "No member role with ID -100 was found.", ""},
      {"GetData(unknown)", [&] { (void)Wait(m.GetData(987654)); }, "A DbMemberData with the given pKey was not found.",
       "", 1},
      {"GetData(inactive)", [&] { (void)Wait(m.GetData(inactive)); },
       "A DbMemberData with the given pKey was not found.", "", 1},
      {"GetRole(unknown)", [&] { (void)Wait(m.GetRole(98765400)); },
       "A DbMemberRoleMaster with the given pKey was not found.", "", 1},
      {"Current", [&] { (void)m.Current(); }, "", notSignedIn},
      {"CurrentData", [&] { (void)m.CurrentData(); }, "", notSignedIn},
  };
  EXPECT_FALSE(m.SignedIn());
  for (const auto& c : cases) {
    const auto before = Sent();
    // The inner call catches InvalidOperationException and compares its text. A
    // KeyNotFoundException passes through it, skipping that comparison, and reaches the outer
    // call. For Current the inner text is notSignedIn and the outer result is ""; for GetData(-1)
    // only the outer comparison takes place.
    EXPECT_EQ(Failure<Platform::KeyNotFoundException>(
                  [&] { EXPECT_EQ(Failure<Platform::InvalidOperationException>(c.call), c.invalid) << c.name; }),
              c.notFound)
        << c.name;
    // The difference is taken per case, so requests of earlier cases do not count.
    EXPECT_EQ(Sent() - before, c.requests) << c.name;
  }
}

TEST_F(MemberManagerService, AnAccountsRolesComeFromTheMapWhenAllAreHeld) {
  const auto held = InsertAccount(2)->RowID();
  // Index 1 is written before index 0, and looked up first below, so neither insertion nor lookup
  // order can pass for the index order that is expected.
  const auto second = InsertRole(held, 1);
  const auto first = InsertRole(held, 0);
  const auto partly = InsertAccount(2)->RowID();
  const auto partlyHeld = InsertRole(partly, 1);
  InsertRole(partly, 0);

  const auto heldSecond = Wait(manager->GetRole(second));
  Wait(manager->GetRole(first));
  const auto partlyHeldRole = Wait(manager->GetRole(partlyHeld));
  // The accounts are fetched before counting starts, which leaves GetRoles as the only source of
  // requests in the counts.
  const auto heldAccount = Wait(manager->GetData(held));
  const auto partlyAccount = Wait(manager->GetData(partly));

  auto before = Sent();
  const auto roles = Wait(manager->GetRoles(heldAccount));
  EXPECT_EQ(Sent(), before);
  EXPECT_THAT(Ids(roles), ElementsAre(first, second));
  // The list holds the very object that GetRole gave earlier, not a second copy of the row.
  EXPECT_EQ(roles[1], heldSecond);

  // One role missing: one query of all the account's roles; the held one stays the one object.
  before = Sent();
  const auto fetched = Wait(manager->GetRoles(partlyAccount));
  EXPECT_EQ(Sent() - before, 1U);
  EXPECT_THAT(Ids(fetched), ElementsAre(DbMemberRoleMaster::CreateID(partly, 0), partlyHeld));
  EXPECT_EQ(fetched[1], partlyHeldRole);
  // The role that was missing has been stored by the query, so looking it up by id gives the same
  // object as in the list.
  EXPECT_EQ(Wait(manager->GetRole(DbMemberRoleMaster::CreateID(partly, 0))), fetched[0]);
}

TEST_F(MemberManagerService, RolesByIdsGiveTheHeldOnesFirst) {
  const auto member = InsertAccount(3)->RowID();
  const auto a = InsertRole(member, 0);
  const auto b = InsertRole(member, 1);
  const auto c = InsertRole(member, 2);
  // Only the middle id is held, so the held role coming first cannot be mistaken for the given
  // order.
  const auto heldB = Wait(manager->GetRole(b));

  auto before = Sent();
  // No role has the id 98765400. It is left out of the result without an exception: four ids give
  // three roles.
  const auto roles = Wait(manager->GetRoles(std::vector<std::int64_t>{a, b, c, 98765400}));
  EXPECT_EQ(Sent() - before, 1U);
  ASSERT_EQ(roles.size(), 3U);
  EXPECT_EQ(roles[0], heldB);
  // The fetched roles follow in whatever order the service answers, so just their presence is
  // checked.
  EXPECT_THAT(Ids({roles[1], roles[2]}), UnorderedElementsAre(a, c));

  before = Sent();
  // The previous call stored a and c. With each id held nothing is sent, and the roles come in the
  // order given.
  EXPECT_THAT(Ids(Wait(manager->GetRoles(std::vector<std::int64_t>{c, a}))), ElementsAre(c, a));
  EXPECT_EQ(Sent(), before);
}

TEST_F(MemberManagerService, EmailLookupFoldsTypedCapitalsAndMatchesLikeCharactersOnlyThemselves) {
  const auto member = InsertAccount(4)->RowID();
  const auto ana = InsertRole(member, 0, "ana@x.y");
  // Stored with capitals on purpose: folding the typed text to lower case does not make it equal
  // to this address.
  const auto bob = InsertRole(member, 1, "Bob@X.Y");
  const auto quoted = InsertRole(member, 2, "o'brien@x.y");
  InsertRole(member, 3, "a@x.y");
  const auto heldAna = Wait(manager->GetRole(ana));
  const auto heldBob = Wait(manager->GetRole(bob));
  // Counts only searches whose text contains ILIKE, so other requests a lookup may cause do not
  // disturb the count.
  const auto searchesOfAddresses = [&] {
    std::size_t count = 0;
    for (const auto& text : transport->Searches()) count += text.find("ILIKE") != std::string::npos;
    return count;
  };

  // A cached lower-case address is found in memory.
  auto before = searchesOfAddresses();
  auto found = Wait(manager->TryGetRole("ANA@X.y"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found.value, heldAna);
  EXPECT_EQ(searchesOfAddresses(), before);

  // Stored capitals are not matched in memory but through the service, which answers the held role.
  found = Wait(manager->TryGetRole("bob@x.y"));
  ASSERT_TRUE(found);
  // The service finds the row, but the caller gets the object already held for that id.
  EXPECT_EQ(found.value, heldBob);
  EXPECT_EQ(searchesOfAddresses(), before + 1);

  struct Case {
    const char* typed;
    std::int64_t expected;  // DbMemberRoleMaster::None: nothing found
  };
  // As patterns, "%" would match every stored address and "%@x.y" several of them; finding nothing
  // shows that they are compared as ordinary characters. The first case shows that an apostrophe
  // is matched as part of the address, together with the folding of capitals.
  for (const auto& [typed, expected] : std::vector<Case>{{"O'Brien@X.Y", quoted},
                                                         {"%", DbMemberRoleMaster::None},
                                                         {"%@x.y", DbMemberRoleMaster::None},
                                                         {"_@x.y", DbMemberRoleMaster::None},
                                                         {"'", DbMemberRoleMaster::None},
                                                         {"' OR ''='", DbMemberRoleMaster::None},
                                                         {"$o0000001$", DbMemberRoleMaster::None},
                                                         {"\\", DbMemberRoleMaster::None}}) {
    const auto result = Wait(manager->TryGetRole(std::string(typed)));
    // An empty result is mapped to None, so found and not found go through one comparison.
    EXPECT_EQ(result ? result.value->MemberRoleID() : DbMemberRoleMaster::None, expected) << typed;
  }
}

TEST_F(MemberManagerService, TwoLookupsOfOneUncachedKeyInFlightEndWithOneObject) {
  const auto member = InsertAccount(1)->RowID();
  // Keeps the first answer back, so that the second lookup starts while the key is still not
  // stored.
  transport->Hold([](const Client::HttpRequest& r) { return r.Path == "search"; });
  auto first = manager->GetData(member);
  // Without this wait the second call might start before the first has sent its search, and the
  // overlap would be left to chance.
  ASSERT_TRUE(transport->WaitHeld(1));
  // Whether this call sends its own search or joins the first is left open; the test fixes only
  // that both end with one object.
  auto second = manager->GetData(member);
  transport->Release();
  const auto a = Wait(std::move(first));
  const auto b = Wait(std::move(second));
  EXPECT_EQ(a, b);
  EXPECT_EQ(Wait(manager->GetData(member)), a);
}

TEST_F(MemberManagerService, CachesGiveTheDefaultTypeAndTheOrganisationCondition) {
  InsertMembershipType(10, "Group", true);
  InsertMembershipType(3, "Gold", false);
  InsertMembershipType(21, "Business", true);
  InsertMembershipType(2, "Silver", false);

  const auto created = Install(std::make_shared<AppManager::MemberManager>(database));
  // Has to finish before the checks below, which read what it loaded without waiting for anything.
  Wait(created->UpdateCaches());
  ASSERT_NE(created, nullptr);
  // The guard is removed so that the condition can be compared as plain SQL. 10 and 21 are the two
  // types inserted with true; 3 and 2 do not appear.
  EXPECT_EQ(Client::Utilities::RemoveSafeStringGuard(created->MemberOrgOnlyCondition()->ToString()),
            "md.membershipType = ANY ('{10,21}')");
  EXPECT_EQ(created->GetMembership(DbMembershipTypes::Keys::Business)->Name(), "Business");
  EXPECT_EQ(created->GetMembership(3)->Name(), "Gold");
  // A key that was not loaded throws; callers do not get a null type.
  EXPECT_THROW((void)created->GetMembership(77), Platform::KeyNotFoundException);
  std::shared_ptr<DbMemberRoleMaster> role;
  // The account takes type 2, the lowest key of the four inserted. The role made along with it
  // comes back through the first argument.
  EXPECT_EQ(created->CreateTempData(role, DbStatusMasterKeys::Active)->MembershipType(), 2);

  // A second start step (after an outage) loads the same manager's caches again.
  InsertMembershipType(1, "Free", false);
  Wait(created->UpdateCaches());
  EXPECT_EQ(AppManager::Members(), created);
  // The default follows the reload: with type 1 now present, the lowest key is 1 and no longer 2.
  EXPECT_EQ(created->CreateTempData(role, DbStatusMasterKeys::Active)->MembershipType(), 1);
}

TEST_F(MemberManagerService, TemporaryAccountIsBuiltThenInsertedWithItsRoles) {
  // Both calls depend on the account that CreateTempData sets up, and each reports its absence
  // with its own text.
  EXPECT_EQ(
      Failure<Platform::InvalidOperationException>([&] { (void)manager->CreateTempRole(DbStatusMasterKeys::Active); }),
      "Attempted to add a temporary role when CreateTempData has not been called.");
  EXPECT_EQ(Failure<Platform::InvalidOperationException>([&] { Wait(manager->InsertTempMember()); }),
            "Attempted to insert a temporary member when CreateTempData has not been called.");

  // Built twice: one warning, and the later account has one role.
  std::shared_ptr<DbMemberRoleMaster> first;
  (void)manager->CreateTempData(first, DbStatusMasterKeys::Pending);
  // Replaces the account of the call above and points first at the new role, which is the one the
  // checks below compare with.
  auto account = manager->CreateTempData(first, DbStatusMasterKeys::Active);
  driver.Step();  // the log delivers its messages in the frame
  EXPECT_THAT(log.Warnings(),
              ElementsAre("InsertTempMember has not been called, overwriting existing temporary member data"));
  // The account has not been inserted yet, and its role can already be listed.
  EXPECT_THAT(Wait(manager->GetRoles(account)), ElementsAre(first));

  const auto named = manager->CreateTempRole(DbStatusMasterKeys::Active);
  named->SetRoleName("Sales");
  const auto third = manager->CreateTempRole(DbStatusMasterKeys::Active);
  Wait(manager->InsertTempMember());

  // Read after the insert, because the writer needs the id under which the account was stored.
  const auto member = account->RowID();
  // Read through the other client, so the values come from the service and not from the objects
  // the manager still holds.
  const auto stored = Wait(writer.GetRow<DbMemberData>(member));
  // One role from CreateTempData and two from CreateTempRole.
  EXPECT_EQ(stored->RoleQuantity(), 3);
  std::set<std::int64_t> permissionSets;
  // A role is named after its index unless a name is set. Renaming index 1 to "Sales" does not
  // shift the next one, which stays "Role 2".
  const std::vector<std::string> names = {"Role 0", "Sales", "Role 2"};
  for (std::int32_t i = 0; i < 3; ++i) {
    const auto role = Wait(writer.GetRow<DbMemberRoleMaster>(DbMemberRoleMaster::CreateID(member, i)));
    EXPECT_EQ(role->RoleName(), names[static_cast<std::size_t>(i)]);
    const auto permissions = Wait(writer.GetRow<DbPermissionsMaster>(role->PermissionsID()));
    EXPECT_EQ(permissions->EveryoneFlags(), Client::PermissionsFlags::View);
    EXPECT_EQ(permissions->Status(), DbStatusMasterKeys::Active);
    permissionSets.insert(role->PermissionsID());
  }
  // Three different ids in the set mean that no two roles share a permissions row, so changing one
  // role's permissions leaves the others alone.
  EXPECT_EQ(permissionSets.size(), 3U);

  // The account and its roles are held: nothing more is asked, and nothing is being built.
  const auto before = Sent();
  // The object built before the insert is also the one found under its stored id, so references
  // kept by a caller stay current.
  EXPECT_EQ(Wait(manager->GetData(member)), account);
  EXPECT_THAT(Wait(manager->GetRoles(account)), ElementsAre(first, named, third));
  EXPECT_EQ(Sent(), before);
  // A successful insert ends the building state: a second call throws, as it did before
  // CreateTempData, and does not write the account twice.
  EXPECT_THROW(Wait(manager->InsertTempMember()), Platform::InvalidOperationException);

  // A role whose id is held: refused before anything is sent.
  auto copy = DbMemberRoleMaster::Create(*database->Client(), named->MemberRoleID(), DbStatusMasterKeys::Active);
  EXPECT_EQ(Failure<Platform::ArgumentException>([&] { Wait(manager->InsertRole(copy)); }),
            "An item with the same key has already been added. Key: " + std::to_string(named->MemberRoleID()));
  EXPECT_EQ(Sent(), before);
  // The refused copy has not replaced the object held for this id.
  EXPECT_EQ(Wait(manager->GetRole(named->MemberRoleID())), named);
}

TEST_F(MemberManagerService, AFailedInsertKeepsTheAccountAndARetryWritesOnlyWhatIsMissing) {
  std::shared_ptr<DbMemberRoleMaster> first;
  auto account = manager->CreateTempData(first, DbStatusMasterKeys::Active);
  const auto second = manager->CreateTempRole(DbStatusMasterKeys::Active);
  // Both permission sets wait until the account is written; then the first role insert fails.
  transport->Hold([](const Client::HttpRequest& r) { return r.Path == "database/pm"; });
  auto inserting = manager->InsertTempMember();
  // Two roles make two permission sets. The failure is set once both are waiting; set any earlier,
  // it could hit a request that comes before the role inserts.
  ASSERT_TRUE(transport->WaitHeld(2));
  transport->FailNext(503);
  transport->Release();
  // The kind of exception is left open; what counts is that the failure reaches the caller.
  EXPECT_ANY_THROW(Wait(std::move(inserting)));
  // The failed insert has not dropped the account's roles, so the caller can retry without
  // building them again.
  EXPECT_THAT(Wait(manager->GetRoles(account)), ElementsAre(first, second));

  // No CreateTempData in between: the retry carries on with the account kept from the failed call.
  Wait(manager->InsertTempMember());
  const auto member = account->RowID();
  const auto roles = Wait(writer.SearchRows<DbMemberRoleMaster>(
      Client::WhereQuery::From(DbMemberData::GetRoleQuery(member, Client::ConditionOp::Equal))));
  // An exact match, so a role missing after the retry fails the check as much as one written
  // twice.
  EXPECT_THAT(Ids(roles),
              UnorderedElementsAre(DbMemberRoleMaster::CreateID(member, 0), DbMemberRoleMaster::CreateID(member, 1)));
  // Searches without a condition and so counts every account. One is right because this test
  // creates no other, and it shows that the retry did not write the account again.
  const auto accounts = Wait(writer.SearchRows<DbMemberData>());
  EXPECT_EQ(accounts.size(), 1U);
}

TEST_F(MemberManagerService, ContactsGetTemporaryIdsUntilTheyAreCleared) {
  // With no member manager registered yet, a contact has nobody to give it an id and throws.
  EXPECT_THROW((void)std::make_shared<Data::DeviceContact>()->TempMemberRoleID(), Platform::InvalidOperationException);
  AppManager::SetMembers(manager);
  std::vector<std::shared_ptr<Data::DeviceContact>> contacts;
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 3; ++i) {
    contacts.push_back(std::make_shared<Data::DeviceContact>());
    // The id is given on the first request for it, so the order of these calls decides the
    // numbering.
    ids.push_back(contacts.back()->TempMemberRoleID());
  }
  // Steps of 100 give each contact its own account part: -200 / 100 is -2, then -3 and -4.
  EXPECT_THAT(ids, ElementsAre(-200, -300, -400));
  // Asking again returns the id already given and does not take the next one.
  EXPECT_EQ(contacts[0]->TempMemberRoleID(), -200);
  EXPECT_EQ(manager->GetContactFromTempID(-300), contacts[1]);
  // An id that was not handed out gives null, not an exception, so callers can pass any role id
  // here.
  EXPECT_EQ(manager->GetContactFromTempID(4200), nullptr);
  EXPECT_EQ(manager->GetContactFromTempID(DbMemberRoleMaster::None), nullptr);
  EXPECT_EQ(Wait(contacts[0]->GetAddress()), nullptr);

  manager->ClearTempIDs();
  // The contact is still alive in the vector, so the null comes from clearing and not from the
  // contact being gone.
  EXPECT_EQ(manager->GetContactFromTempID(-300), nullptr);
  // Numbering starts over after clearing, so an id kept from before can come to stand for a
  // different contact.
  EXPECT_EQ(std::make_shared<Data::DeviceContact>()->TempMemberRoleID(), -200);
}

}  // namespace
}  // namespace Kelvora::App::Testing

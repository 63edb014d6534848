// Permission sets and the status cascade against the test service: a copied set inserted as a
// new row and read back, a viewer's rights from sets and catalogue roles the service holds with
// the reads counted, and a project's deactivation reaching its children and every set they
// point at, in the order the updates were sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/CurlTransport.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "tests/Integration/RecordingTransport.h"
#include "tests/Integration/ServiceTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using ServiceTesting::Wait;
using F = PermissionsFlags;

// The initializer is here for its side effect: Register runs during static initialization, before
// the tests start. Nothing reads the pointer afterwards, hence maybe_unused.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// A member role ID is the member number times 100 plus the role index, so 420100 is role 0 of
// member 4201. The other viewers below follow the same pattern.
constexpr std::int64_t kOwner = 420100;

using ServiceTesting::RecordingTransport;

class PermissionsService : public ServiceTesting::ServiceTest {
 protected:
  // Takes the columns by value, so setting the status here leaves the caller's object alone and
  // overrides any status it held.
  std::shared_ptr<DbPermissionsMaster> InsertSet(KelvoraClient& client, json columns) {
    columns["status"] = 1;
    auto set = DbRow::CreateForReading<DbPermissionsMaster>();
    set->ReadJson(columns);
    // Completes the row after ReadJson has filled its columns, so it has to come second.
    set->OnDeserialization();
    // Read rows count as having a key; a new set takes the service's.
    auto fresh = set->DeepCopy();
    Wait(client.Insert(fresh));
    // The copy is returned, not the row built from the columns, because the copy is the one that
    // was inserted and carries the service's key.
    return fresh;
  }
  // With no defaults the flags column is an explicit JSON null rather than a missing column, which
  // gives the rights test a catalogue role that grants nothing itself.
  std::shared_ptr<DbRoleMaster> InsertRole(KelvoraClient& client, const char* name, std::optional<int> defaults) {
    auto role = DbRow::Create<DbRoleMaster>(DbStatusMasterKeys::Active);
    // The client never writes the default flags; a catalogue row gets them as the service would.
    role->ReadJson(json{{"name", name}, {"defaultPermissionsFlags", defaults ? json(*defaults) : json()}});
    Wait(client.Insert(role));
    return role;
  }
};

// Both the source and its copy are inserted, so the copy must get a key of its own while each flag
// and list entry stays as it was.
TEST_F(PermissionsService, ACopiedSetIsInsertedAsANewRowWithTheSameValues) {
  KelvoraClient writer(BaseUrl());
  // The two role lists are parallel: role 1 has flags 1, role 2 has 8, role 3 has 4 and role 4 has
  // 63. They must keep the same length and order.
  auto source = InsertSet(
      writer,
      {{"everyoneFlags", 1}, {"involvedFlags", 5}, {"roleIDList", {1, 2, 3, 4}}, {"roleFlagsList", {1, 8, 4, 63}}});
  auto copy = source->DeepCopy();
  Wait(writer.Insert(copy));
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  EXPECT_NE(copy->RowID(), source->RowID());

  // A separate client starts without the writer's rows, so the values compared below come from the
  // service.
  KelvoraClient reader(BaseUrl());
  auto read = Wait(reader.GetRow<DbPermissionsMaster>(copy->RowID(), false));
  EXPECT_EQ(read->EveryoneFlags(), F::View);
  EXPECT_EQ(read->ConnectedFlags(), std::nullopt);  // NULL on the service, absent here
  // 5 is View (1) plus Add (4).
  EXPECT_EQ(read->InvolvedFlags(), F::View | F::Add);
  EXPECT_EQ(read->RoleIDList()->Snapshot(), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(read->RoleFlagsList()->Snapshot(), (std::vector<PermissionsFlags>{F::View, F::Edit, F::Add, F::All}));
}

// Rights are tried in order: owner, the set's entry for the member's role, that role's catalogue
// defaults, the involved flags, and for a non-member the everyone flags. The read counts show how
// far each case went.
TEST_F(PermissionsService, RightsComeFromTheServicesSetsAndRolesWithCountedReads) {
  KelvoraClient writer(BaseUrl());
  auto adds = InsertRole(writer, "Helper", 4);
  auto plain = InsertRole(writer, "Guest", std::nullopt);
  // The only role entry is for a key that neither member is given, so its flags 8 (Edit) must not
  // turn up in a member's rights and the catalogue roles have to be consulted.
  auto set = InsertSet(
      writer,
      {{"everyoneFlags", 1}, {"involvedFlags", 3}, {"roleIDList", {plain->RowID() + 1000}}, {"roleFlagsList", {8}}});
  auto project = DbProjectMaster::Create(writer, DbStatusMasterKeys::Active);
  project->SetMemberRoleID(kOwner);
  PermissionUtils::SetPermissions(*project, *set);
  // The members are cached in the list while the project is still unsent. They reach the service
  // after the project's own insert, so the wait for all pending requests below is needed before
  // another client reads.
  for (auto [role, roles] : std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>>{
           {420200, {adds->RowID()}}, {420300, {plain->RowID()}}}) {
    auto member = DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Active);
    member->SetMemberRoleID(role);
    member->RoleIDList()->SetItems(roles);
    Wait(project->ProjectMembersList()->Add(member));
  }
  Wait(writer.Insert(project));
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  struct Case {
    std::int64_t viewer;
    F expected;
    std::size_t reads;
  };
  // Helper's default 4 gives Add alone, replacing the set's flags instead of joining them. Guest
  // has no default, so its member falls back to the involved flags, 3, which is View (1) plus
  // ViewPermissions (2). Viewer 420900 is no member and gets the everyone flags after two reads.
  for (const Case& c : {Case{kOwner, F::All, 0}, Case{420200, F::Add, 3}, Case{420300, F::View | F::ViewPermissions, 3},
                        Case{420900, F::View, 2}}) {
    SCOPED_TRACE(c.viewer);
    // A new transport and client for each case keep sets or roles loaded by an earlier viewer from
    // lowering the count.
    auto transport = std::make_shared<RecordingTransport>(BaseUrl());
    KelvoraClient reader(transport);
    auto read = Wait(reader.GetRow<DbProjectMaster>(project->RowID(), false));
    auto viewer = DbMemberRoleMaster::Create(reader, c.viewer, DbStatusMasterKeys::Active);
    // Taken after the project is loaded, so the difference covers the evaluation alone.
    const auto before = transport->Reads();
    EXPECT_EQ(Wait(PermissionUtils::GetPermissions(reader, read, viewer)), c.expected);
    // The set, the member list, then the member's catalogue role when the set has no entry for it.
    EXPECT_EQ(transport->Reads() - before, c.reads);
  }
}

// Three separate sets, for the project, its member list and the document, let each status update
// be tied to one owner by its path.
TEST_F(PermissionsService, DeactivatingAProjectReachesItsChildrenAndTheirSetsInOrder) {
  KelvoraClient writer(BaseUrl());
  auto projectSet = InsertSet(writer, {{"everyoneFlags", 1}});
  auto membersSet = InsertSet(writer, {{"everyoneFlags", 1}});
  auto docSet = InsertSet(writer, {{"everyoneFlags", 1}});
  auto project = DbProjectMaster::Create(writer, DbStatusMasterKeys::Active);
  project->SetMemberRoleID(kOwner);
  PermissionUtils::SetPermissions(*project, *projectSet);
  PermissionUtils::SetPermissions(*project->ProjectMembersList(), *membersSet);
  auto member = DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Active);
  member->SetMemberRoleID(420200);
  auto doc = DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active);
  PermissionUtils::SetPermissions(*doc, *docSet);
  Wait(project->ProjectMembersList()->Add(member));
  Wait(project->ProjectDocsList()->Add(doc));
  Wait(writer.Insert(project));
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  auto transport = std::make_shared<RecordingTransport>(BaseUrl());
  // This client loads just the project row, so the cascade has to find the children and their sets
  // through the service.
  KelvoraClient client(transport);
  auto live = Wait(client.GetRow<DbProjectMaster>(project->RowID(), false));
  Wait(PermissionUtils::Deactivate(client, live));
  ASSERT_TRUE(Wait(client.WaitUntilFinished()).empty());

  std::vector<std::string> order;
  for (const auto& request : transport->Requests()) {
    // Updates that leave the status alone are skipped. The method is tested first, so bodies of
    // other requests are not parsed; an empty one would make json::parse throw.
    if (request.Method == "PATCH" && json::parse(request.Body).count("status") == 1) order.push_back(request.Path);
  }
  // Gives the position of a row's status update. A missing one is reported here and yields
  // order.size(), so the comparison that follows may still pass but the test fails.
  const auto at = [&](const std::string& table, std::int64_t key) {
    const auto found = std::find(order.begin(), order.end(), "database/" + table + "/" + std::to_string(key));
    EXPECT_NE(found, order.end()) << table << "/" << key;
    return found - order.begin();
  };
  // Six is the project, one member, one document and three sets. As each of the six paths is
  // looked up below, this also rules out a second status update for any of them.
  ASSERT_EQ(order.size(), 6u) << ::testing::PrintToString(order);
  EXPECT_EQ(at("pm5", project->RowID()), 0);
  // Each child goes before its set, with the project first and its own set last. The order between
  // the member and document branches is left open.
  EXPECT_LT(at("pm6", member->RowID()), at("pm", membersSet->RowID()));
  EXPECT_LT(at("pd2", doc->RowID()), at("pm", docSet->RowID()));
  EXPECT_EQ(at("pm", projectSet->RowID()), 5);

  KelvoraClient reader(BaseUrl());
  EXPECT_EQ(Wait(reader.GetRow<DbProjectMaster>(project->RowID(), false))->Status(), DbStatusMasterKeys::Inactive);
  EXPECT_EQ(Wait(reader.GetRow<DbProjectMembers>(member->RowID(), false))->Status(), DbStatusMasterKeys::Inactive);
  EXPECT_EQ(Wait(reader.GetRow<DbProjectDocs>(doc->RowID(), false))->Status(), DbStatusMasterKeys::Inactive);
  for (const auto& set : {projectSet, membersSet, docSet}) {
    EXPECT_EQ(Wait(reader.GetRow<DbPermissionsMaster>(set->RowID(), false))->Status(), DbStatusMasterKeys::Inactive);
  }
  // An inactive set is no longer found by evaluation.
  auto viewer = DbMemberRoleMaster::Create(reader, 420900, DbStatusMasterKeys::Active);
  // The viewer must not be the owner: an owner gets full rights without the set being read, so
  // nothing would throw.
  EXPECT_THROW(Wait(PermissionUtils::GetPermissions(reader, kOwner, viewer, projectSet->RowID())),
               Platform::KeyNotFoundException);
}

}  // namespace
}  // namespace Kelvora::Client::Tables

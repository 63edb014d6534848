// Deactivating a member account against the test service: the account's device runs the
// deactivation, the other members' rows are written by another client, and what the service
// holds afterwards is read back by a client that has loaded nothing before; the order of the
// writes is read from the device's recording transport.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "tests/Integration/AppManagers/ConnectTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::HttpRequest;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// Both rows of a connection: the one owned by the first role, the one owned by the second.
struct Link {
  std::int64_t there = 0;
  std::int64_t back = 0;
};

std::int64_t MemberOf(std::int64_t roleID) { return DbMemberRoleMaster::GetMember(roleID); }

bool IsPatchOf(const HttpRequest& request, std::string_view abbr, std::int64_t key) {
  return request.Method == "PATCH" && request.Path == Platform::Format("database/{0}/{1}", abbr, key);
}
bool IsInactiveStatus(const HttpRequest& request) { return request.Body.starts_with(R"({"status":"-1")"); }
// The position of the first write of the row among the requests; the end when there is none.
std::size_t FirstPatch(const std::vector<HttpRequest>& requests, std::string_view abbr, std::int64_t key) {
  std::size_t at = 0;
  while (at < requests.size() && !IsPatchOf(requests[at], abbr, key)) ++at;
  return at;
}

class MemberDeactivation : public Connecting {
 protected:
  // A member with one role that has a permission set of its own, as every role has; answers
  // the role's id.
  std::int64_t Member(std::int32_t membershipType = kFree) {
    const auto roleID = NewMember(membershipType);
    auto permissions = DbRow::Create<DbPermissionsMaster>(S::Active);
    Wait(writer.Insert(permissions));
    WriterRole(roleID)->SetPermissionsID(permissions->RowID());
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    return roleID;
  }
  // One side of a connection written by another client: the owner's row pointing at `to`.
  std::int64_t AddSide(std::int64_t owner, std::int64_t to, S status, std::optional<bool> toChild) {
    auto row = DbRow::Create<DbMemberConnections>(status);
    row->SetToMemberRoleID(to);
    row->SetIsToChild(toChild);
    Wait(WriterRole(owner)->MemberConnectionsList()->Add(row));
    return row->RowID();
  }
  // A connection in force between two roles; with `toChild` the second is the first's child
  // organisation (and the first its parent).
  Link Connect(std::int64_t first, std::int64_t second, bool toChild = false) {
    const auto there = AddSide(first, second, S::Active, toChild ? std::optional(true) : std::nullopt);
    return {there, AddSide(second, first, S::Active, toChild ? std::optional(false) : std::nullopt)};
  }
  // The role a member of a new project of its own, both membership rows Active; answers the
  // keys of the project-member and the member-project row.
  std::pair<std::int64_t, std::int64_t> JoinProject(std::int64_t roleID) {
    auto project = DbProjectMaster::Create(writer, S::Active);
    project->SetMemberRoleID(roleID);
    project->SetName("Bridge");
    auto permissions = DbRow::Create<DbPermissionsMaster>(S::Active);
    Wait(writer.Insert(permissions));
    project->SetPermissionsID(permissions->RowID());
    Wait(writer.Insert(project));
    auto member = DbRow::Create<DbProjectMembers>(S::Active);
    member->SetMemberRoleID(roleID);
    Wait(project->ProjectMembersList()->Add(member));
    auto memberProject = DbRow::Create<DbMemberProjects>(S::Active);
    memberProject->SetProjectID(project->RowID());
    memberProject->SetProjectMembersRowID(member->RowID());
    Wait(WriterRole(roleID)->MemberProjectsList()->Add(memberProject));
    return {member->RowID(), memberProject->RowID()};
  }
  // One copy of each role on the writer, so that its list counters count every row added.
  std::shared_ptr<DbMemberRoleMaster> WriterRole(std::int64_t roleID) {
    auto& role = writerRoles[roleID];
    if (!role) role = Wait(writer.GetRow<DbMemberRoleMaster>(roleID));
    return role;
  }

  // The account of the role deactivated on its own device (with a project manager); the
  // device's requests are recorded from the start of the deactivation.
  std::shared_ptr<Device> DeactivateOnDevice(std::int64_t roleID) {
    const auto device = Open(true);
    const auto account = Wait(device->members->GetData(MemberOf(roleID)));
    device->transport->Clear();
    Wait(device->members->Deactivate(account));
    Settle(*device);
    return device;
  }

  S AccountStatus(std::int64_t roleID) { return Read<DbMemberData>(MemberOf(roleID))->Status(); }
  S RoleStatus(std::int64_t roleID) { return Read<DbMemberRoleMaster>(roleID)->Status(); }
  S ConnectionStatus(std::int64_t key) { return Read<DbMemberConnections>(key)->Status(); }
  std::vector<std::string> Warnings() {
    Platform::Log::DeliverQueued();
    return log.Warnings();
  }

  std::map<std::int64_t, std::shared_ptr<DbMemberRoleMaster>> writerRoles;
};

// One role with an incoming request, an outgoing suggestion, a connection, a connection of
// status 6 and a project: both pendings cancelled, both rows of the connection ended, the other
// side of the status-6 connection untouched (this side ends with the role's cascade), the
// project left, the role Inactive, and the account's status the last write of all.
TEST_F(MemberDeactivation, TheCascadeEndsEverythingOfTheRoleAndTheAccountLast) {
  const auto ana = Member();
  const auto bo = Member();
  const auto cy = Member();
  const auto dee = Member();
  const auto eve = Member();
  const auto fay = Member();
  const auto senders = Open();
  const auto request = SendRequest(*senders, bo, ana);
  const auto suggestion = SendSuggestion(*senders, ana, cy, dee);
  const auto toEve = Connect(ana, eve);
  const auto toFayWaiting = AddSide(ana, fay, S::AcceptedWaiting, std::nullopt);
  const auto fayBack = AddSide(fay, ana, S::Active, std::nullopt);
  const auto [projectMember, memberProject] = JoinProject(ana);

  const auto device = DeactivateOnDevice(ana);

  EXPECT_EQ(Read<DbRequestedConnectionsMaster>(request.row->RowID())->Status(), S::Declined);
  EXPECT_EQ(Read<DbSuggestedConnectionsMaster>(suggestion.row->RowID())->Status(), S::Declined);
  EXPECT_EQ(ConnectionStatus(toEve.there), S::Inactive);
  EXPECT_EQ(ConnectionStatus(toEve.back), S::Inactive);
  EXPECT_EQ(ConnectionStatus(fayBack), S::Active);
  EXPECT_EQ(ConnectionStatus(toFayWaiting), S::Inactive);
  EXPECT_EQ(Read<DbProjectMembers>(projectMember)->Status(), S::Inactive);
  EXPECT_EQ(Read<DbMemberProjects>(memberProject)->Status(), S::Inactive);
  EXPECT_EQ(RoleStatus(ana), S::Inactive);
  EXPECT_EQ(AccountStatus(ana), S::Inactive);
  for (const auto other : {bo, cy, dee, eve, fay}) EXPECT_EQ(AccountStatus(other), S::Active);

  const auto requests = device->transport->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(IsPatchOf(requests.back(), "md", MemberOf(ana)) && IsInactiveStatus(requests.back()))
      << requests.back().Path << " " << requests.back().Body;
  EXPECT_EQ(FirstPatch(requests, "md", MemberOf(ana)), requests.size() - 1);
  EXPECT_EQ(FirstPatch(requests, "mc2", fayBack), requests.size()) << "the status-6 connection's other side";
  EXPECT_THAT(Warnings(), IsEmpty());
}

// An organisation whose first connection marks another organisation as its child: that child
// account is deactivated completely (its own connection too) before the next connection ends.
TEST_F(MemberDeactivation, AChildOrganisationIsDeactivatedWholeBeforeTheNextConnection) {
  const auto org = Member(kBusiness);
  const auto child = Member(kBusiness);
  const auto cy = Member();
  const auto dee = Member();
  const auto toChild = Connect(org, child, true);
  const auto toCy = Connect(org, cy);
  const auto childToDee = Connect(child, dee);

  const auto device = DeactivateOnDevice(org);

  for (const auto key : {toChild.there, toChild.back, toCy.there, toCy.back, childToDee.there, childToDee.back})
    EXPECT_EQ(ConnectionStatus(key), S::Inactive) << key;
  EXPECT_EQ(RoleStatus(org), S::Inactive);
  EXPECT_EQ(RoleStatus(child), S::Inactive);
  EXPECT_EQ(AccountStatus(org), S::Inactive);
  EXPECT_EQ(AccountStatus(child), S::Inactive);
  EXPECT_EQ(AccountStatus(cy), S::Active);
  EXPECT_EQ(AccountStatus(dee), S::Active);

  const auto requests = device->transport->Requests();
  const auto childDone = FirstPatch(requests, "md", MemberOf(child));
  ASSERT_LT(childDone, requests.size());
  EXPECT_LT(childDone, FirstPatch(requests, "mc2", toCy.back));
  EXPECT_LT(childDone, FirstPatch(requests, "mc2", toCy.there));
}

// Broken rows do not stop a deactivation: child marks that form a cycle end with both accounts
// Inactive once each, and a connection whose other side has no row back still ends on this
// side, with a warning. An account without roles only has its status written.
TEST_F(MemberDeactivation, CyclesOfChildMarksAndMissingMirrorsEnd) {
  const auto org = Member(kBusiness);
  const auto other = Member(kBusiness);
  const auto zed = Member();
  const auto cycleThere = AddSide(org, other, S::Active, true);
  const auto cycleBack = AddSide(other, org, S::Active, true);
  const auto noMirror = AddSide(org, zed, S::Active, std::nullopt);

  const auto device = DeactivateOnDevice(org);

  EXPECT_EQ(AccountStatus(org), S::Inactive);
  EXPECT_EQ(AccountStatus(other), S::Inactive);
  for (const auto key : {cycleThere, cycleBack, noMirror}) EXPECT_EQ(ConnectionStatus(key), S::Inactive) << key;
  EXPECT_EQ(RoleStatus(zed), S::Active);
  const auto requests = device->transport->Requests();
  for (const auto roleID : {org, other}) {
    std::size_t writes = 0;
    for (const auto& request : requests) writes += IsPatchOf(request, "md", MemberOf(roleID)) ? 1 : 0;
    EXPECT_EQ(writes, 1U) << "account of " << roleID << " written once";
  }
  EXPECT_THAT(
      Warnings(),
      ElementsAre(Platform::Format(
          "Member role {0} has no connection row back to member role {1}; only the row of {1} ended.", zed, org)));

  auto roleless = DbMemberData::Create(S::Active);
  roleless->SetMembershipType(kFree);
  roleless->SetRoleQuantity(0);
  Wait(writer.Insert(roleless));
  Enter(*device);
  const auto account = Wait(device->members->GetData(roleless->RowID()));
  device->transport->Clear();
  Wait(device->members->Deactivate(account));
  Settle(*device);
  const auto written = device->transport->Requests();
  ASSERT_EQ(written.size(), 1U);
  EXPECT_TRUE(IsPatchOf(written[0], "md", roleless->RowID()) && IsInactiveStatus(written[0])) << written[0].Body;
  EXPECT_EQ(Read<DbMemberData>(roleless->RowID())->Status(), S::Inactive);
}

// A failing step fails the deactivation and the account keeps its status: a connection to a
// role that cannot be read, or a column update that the service refuses (the role's own
// connection row gone from the service after the device had loaded it).
TEST_F(MemberDeactivation, AFailurePartWayLeavesTheAccountsStatus) {
  {
    SCOPED_TRACE("the other role cannot be read");
    const auto ana = Member();
    const auto ghost = DbMemberRoleMaster::CreateID(MemberOf(ana) + 1000, 0);
    AddSide(ana, ghost, S::Active, std::nullopt);
    const auto device = Open(true);
    const auto account = Wait(device->members->GetData(MemberOf(ana)));
    try {
      Wait(device->members->Deactivate(account));
      ADD_FAILURE() << "no failure";
    } catch (const Platform::KeyNotFoundException& e) {
      EXPECT_EQ(e.Message(), "A DbMemberRoleMaster with the given pKey was not found.");
    }
    Settle(*device);
    EXPECT_EQ(AccountStatus(ana), S::Active);
  }
  {
    SCOPED_TRACE("a refused column update");
    const auto ana = Member();
    const auto bo = Member();
    const auto link = Connect(ana, bo);
    const auto device = Open(true);
    const auto account = Wait(device->members->GetData(MemberOf(ana)));
    (void)Wait(device->Role(ana)->MemberConnectionsList()->TypedGetActive());
    Sql(Platform::Format(R"(DELETE FROM "mc2" WHERE "rowid" = {0})", link.there));
    EXPECT_THROW(Wait(device->members->Deactivate(account)), std::exception);
    EXPECT_TRUE(Wait(device->Client()->WaitUntilFinished()).empty());
    EXPECT_EQ(AccountStatus(ana), S::Active);
    EXPECT_EQ(ConnectionStatus(link.back), S::Inactive);
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing

// Cancelling pending connections, disconnecting and project membership against the test
// service, one device per member: each member acts on a device of its own, and what the service
// holds afterwards is read back by a client that has loaded nothing before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Data/MeetConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Log.h"
#include "tests/Integration/AppManagers/ConnectTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemRequestedConnectionOut;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbProjectPhotos;
using Client::Tables::DbProjectTasks;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Json = nlohmann::json;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr std::int64_t kProjectFeature = 158;
// E-mail kinds as the service logs them.
constexpr int kConnectionMail = 2;
constexpr int kRequestInvite = 3;
constexpr int kSuggestionInvite = 4;

// The keys of a role's membership rows: the project-member row, the member-project row.
struct MembershipRows {
  std::int64_t member = 0;
  std::int64_t memberProject = 0;
};

// A project written by another client: one deliverable with two tasks.
struct Project {
  std::shared_ptr<DbProjectMaster> row;
  std::vector<std::shared_ptr<DbProjectTasks>> tasks;
  [[nodiscard]] std::int64_t ID() const { return row->RowID(); }
};

class Membership : public Connecting {
 protected:
  Project NewProject(std::int64_t owner) {
    Project project;
    project.row = DbProjectMaster::Create(writer, S::Active);
    project.row->SetMemberRoleID(owner);
    project.row->SetName("Bridge");
    auto permissions = DbRow::Create<DbPermissionsMaster>(S::Active);
    permissions->SetEveryoneFlags(Client::PermissionsFlags::View);
    Wait(writer.Insert(permissions));
    project.row->SetPermissionsID(permissions->RowID());
    Wait(writer.Insert(project.row));
    auto deliverable = DbProjectDeliverables::Create(writer, S::Active);
    deliverable->SetName("Plan");
    Wait(project.row->ProjectDeliverablesList()->Add(deliverable));
    for (const char* name : {"Survey", "Build"}) {
      auto task = DbProjectTasks::Create(writer, S::Active);
      task->SetName(std::string(name));
      Wait(deliverable->ProjectTasksList()->Add(task));
      project.tasks.push_back(task);
    }
    return project;
  }
  // Either side of a membership written by another client (a side not asked for is left out).
  MembershipRows AddMembership(const Project& project, std::int64_t roleID, S status, bool projectSide = true,
                               bool memberSide = true) {
    MembershipRows rows;
    if (projectSide) {
      auto member = DbRow::Create<DbProjectMembers>(status);
      member->SetMemberRoleID(roleID);
      Wait(project.row->ProjectMembersList()->Add(member));
      rows.member = member->RowID();
    }
    if (memberSide) {
      auto memberProject = DbRow::Create<DbMemberProjects>(status);
      memberProject->SetProjectID(project.ID());
      memberProject->SetProjectMembersRowID(rows.member);
      Wait(WriterRole(roleID)->MemberProjectsList()->Add(memberProject));
      rows.memberProject = memberProject->RowID();
    }
    return rows;
  }
  // The role made responsible for the task by another client; answers its member-task row's key.
  std::int64_t AddResponsible(const Project& project, const std::shared_ptr<DbProjectTasks>& task,
                              std::int64_t roleID) {
    task->ResponsibleMRIDList()->Add(roleID);
    auto memberTask = DbRow::Create<DbMemberTasks>(S::Active);
    memberTask->SetProjectID(project.ID());
    memberTask->SetDeliverableID(task->ParentID());
    memberTask->SetTaskID(task->RowID());
    Wait(WriterRole(roleID)->MemberTasksList()->Add(memberTask));
    return memberTask->RowID();
  }
  std::int64_t AddPhoto(const Project& project, std::int64_t roleID) {
    auto photo = DbRow::Create<DbProjectPhotos>(S::Active);
    photo->SetMemberRoleID(roleID);
    Wait(project.row->ProjectPhotosList()->Add(photo));
    return photo->RowID();
  }
  // One copy of each role on the writer: its list counters then count every row added to it.
  std::shared_ptr<DbMemberRoleMaster> WriterRole(std::int64_t roleID) {
    auto& role = writerRoles[roleID];
    if (!role) role = Wait(writer.GetRow<DbMemberRoleMaster>(roleID));
    return role;
  }
  std::map<std::int64_t, std::shared_ptr<DbMemberRoleMaster>> writerRoles;
  void SettleWriter() { EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty()); }

  std::vector<std::int64_t> Responsible(const std::shared_ptr<DbProjectTasks>& task) {
    return Read<DbProjectTasks>(task->RowID())->ResponsibleMRIDList()->Snapshot();
  }
  std::vector<std::string> Warnings() {
    Platform::Log::DeliverQueued();
    return log.Warnings();
  }

  // A member whose role has an e-mail address.
  std::int64_t NewMember(const std::string& email) {
    const auto id = Connecting::NewMember();
    WriterRole(id)->SetEmail(email);
    SettleWriter();
    return id;
  }
  using Connecting::NewMember;
  // The project as the device loads it.
  static std::shared_ptr<DbProjectMaster> Load(const Device& device, const Project& project) {
    return Wait(device.Client()->GetRow<DbProjectMaster>(project.ID(), true));
  }
  // New, unsent invitations into the project: a request from the owner, a suggestion by another
  // member that the owner (suggestee 2) meets the invitee.
  static std::shared_ptr<DbRequestedConnectionsMaster> Invitation(std::int64_t owner, const Project& project) {
    auto request = DbRow::Create<DbRequestedConnectionsMaster>(S::Active);
    request->SetRequesterMRID(owner);
    Fill(*request, {}, Feature{kProjectFeature, project.ID()});
    return request;
  }
  static std::shared_ptr<DbSuggestedConnectionsMaster> Invitation(std::int64_t suggester, std::int64_t owner,
                                                                  const Project& project) {
    auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(S::Active);
    suggestion->SetSuggesterMRID(suggester);
    suggestion->SetSuggestee2MRID(owner);
    Fill(*suggestion, {}, Feature{kProjectFeature, project.ID()});
    return suggestion;
  }
  // Every membership row of the role in the project, whatever its status, as the service holds
  // them.
  struct Memberships {
    std::vector<std::shared_ptr<DbProjectMembers>> members;
    std::vector<std::shared_ptr<DbMemberProjects>> memberProjects;
  };
  Memberships MembershipOf(const Project& project, std::int64_t roleID) {
    Client::KelvoraClient reader(BaseUrl());
    Memberships rows;
    const auto projectRow = Wait(reader.GetRow<DbProjectMaster>(project.ID(), false));
    rows.members = Wait(projectRow->ProjectMembersList()->Get(
        [roleID](const DbProjectMembers& row) { return row.MemberRoleID() == roleID; }));
    const auto role = Wait(reader.GetRow<DbMemberRoleMaster>(roleID, false));
    const auto projectID = project.ID();
    rows.memberProjects = Wait(role->MemberProjectsList()->Get(
        [projectID](const DbMemberProjects& row) { return row.ProjectID() == projectID; }));
    return rows;
  }
};

// The cancel lines of the request's and the suggestion's lives: declined by a receiver (who gets
// a response time) or withdrawn by the sender (no time); a suggestee who had accepted keeps its
// index row as AcceptedOtherCanceled. Each canceller acts on a device of its own.
TEST_F(Membership, CancelFollowsTheCancelLinesOfRequestsAndSuggestions) {
  struct Case {
    const char* name;
    bool isRequest;
    int canceller;                    // 0 the sender, 1 the requestee or suggestee 1, 2 suggestee 2
    bool firstAccepted;               // suggestee 1 accepted before
    std::vector<S> indexes;           // the sender's Out row, then the receivers' In rows
    std::vector<bool> responseTimes;  // requestee, or suggestee 1 and 2
  };
  const std::vector<Case> cases = {
      {"request declined by the requestee", true, 1, false, {S::Declined, S::Declined}, {true}},
      {"request withdrawn by the requester", true, 0, false, {S::Declined, S::Declined}, {false}},
      {"suggestion declined by suggestee 2 while suggestee 1 waits",
       false,
       2,
       true,
       {S::Declined, S::AcceptedOtherCanceled, S::Declined},
       {true, true}},
      {"suggestion declined by suggestee 1", false, 1, false, {S::Declined, S::Declined, S::Declined}, {true, false}},
      {"suggestion withdrawn by the suggester",
       false,
       0,
       false,
       {S::Declined, S::Declined, S::Declined},
       {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int64_t> parties = {NewMember(), NewMember(), NewMember()};
    const auto senders = Open();
    std::vector<S> indexes;
    std::vector<bool> times;
    std::vector<S> columns;
    if (c.isRequest) {
      const auto sent = SendRequest(*senders, parties[0], parties[1]);
      const auto device = Open();
      const auto actor = parties[static_cast<std::size_t>(c.canceller)];
      const auto listed = c.canceller == 0 ? Wait(Extensions::GetReqOut(*device->Role(actor)))
                                           : Wait(Extensions::GetReqIn(*device->Role(actor)));
      ASSERT_EQ(listed.size(), 1U);
      Wait(Extensions::Cancel(listed[0], actor));
      Settle(*device);
      const auto request = Read<DbRequestedConnectionsMaster>(sent.row->RowID());
      columns = {request->Status(), request->RequesterStatus(), request->RequesteeStatus()};
      indexes = {IndexStatus<DbMemRequestedConnectionOut>(sent.outRow),
                 IndexStatus<DbMemRequestedConnectionIn>(sent.inRow)};
      times = {request->RequesteeResponseDate().has_value()};
    } else {
      const auto sent = SendSuggestion(*senders, parties[0], parties[1], parties[2]);
      if (c.firstAccepted) {
        const auto device = Open();
        EXPECT_FALSE(Wait(Extensions::Accept(Wait(Extensions::GetSugIn(*device->Role(parties[1])))[0], parties[1])));
        Settle(*device);
      }
      const auto device = Open();
      const auto actor = parties[static_cast<std::size_t>(c.canceller)];
      const auto listed = c.canceller == 0 ? Wait(Extensions::GetSugOut(*device->Role(actor)))
                                           : Wait(Extensions::GetSugIn(*device->Role(actor)));
      ASSERT_EQ(listed.size(), 1U);
      Wait(Extensions::Cancel(listed[0], actor));
      Settle(*device);
      const auto suggestion = Read<DbSuggestedConnectionsMaster>(sent.row->RowID());
      columns = {suggestion->Status(), suggestion->SuggesterStatus(), suggestion->Suggestee1Status(),
                 suggestion->Suggestee2Status()};
      indexes = {IndexStatus<DbMemSuggestedConnectionOut>(sent.outRow),
                 IndexStatus<DbMemSuggestedConnectionIn>(sent.in1Row),
                 IndexStatus<DbMemSuggestedConnectionIn>(sent.in2Row)};
      times = {suggestion->Suggestee1ResponseDate().has_value(), suggestion->Suggestee2ResponseDate().has_value()};
    }
    EXPECT_EQ(columns, std::vector<S>(columns.size(), S::Declined));
    EXPECT_EQ(indexes, c.indexes);
    EXPECT_EQ(times, c.responseTimes);
    // The connection has left every pending list and made no connection.
    const auto reader = Open();
    for (const auto party : parties) {
      EXPECT_THAT(Wait(Extensions::GetReqIn(*reader->Role(party))), IsEmpty());
      EXPECT_THAT(Wait(Extensions::GetReqOut(*reader->Role(party))), IsEmpty());
      EXPECT_THAT(Wait(Extensions::GetSugIn(*reader->Role(party))), IsEmpty());
      EXPECT_THAT(Wait(Extensions::GetSugOut(*reader->Role(party))), IsEmpty());
      EXPECT_THAT(ConnectionsOf(*reader->Client(), party), IsEmpty());
    }
  }
}

// A cancelled project invitation takes the invitee (the requestee, or suggestee 1) out of the
// project, whoever cancelled it; an invitation whose rows were never made is declined all the
// same, with a warning for each missing row.
TEST_F(Membership, CancellingAProjectInvitationTakesTheInviteeOut) {
  struct Case {
    const char* name;
    bool bySuggestion;
    bool ownerCancels;  // else the invitee
    bool inviteeHasRows;
  };
  const std::vector<Case> cases = {
      {"request withdrawn by the owner", false, true, true},
      {"suggestion declined by the owner", true, true, true},
      {"request declined by the invitee", false, false, true},
      {"half-made invitation declined by the invitee", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owner = NewMember();
    const auto invitee = NewMember();
    const auto suggester = NewMember();
    const auto project = NewProject(owner);
    const auto ownerRows = AddMembership(project, owner, S::Active);
    MembershipRows inviteeRows;
    std::int64_t inviteeTask = 0;
    if (c.inviteeHasRows) {
      inviteeRows = AddMembership(project, invitee, S::Invited);
      inviteeTask = AddResponsible(project, project.tasks[0], invitee);
    }
    SettleWriter();
    const Feature feature{kProjectFeature, project.ID()};
    const auto senders = Open();
    if (c.bySuggestion) {
      SendSuggestion(*senders, suggester, invitee, owner, feature);
    } else {
      SendRequest(*senders, owner, invitee, {}, feature);
    }
    const auto device = Open(true);
    const auto actor = c.ownerCancels ? owner : invitee;
    std::shared_ptr<Client::IDbPendConnection> own;
    if (c.bySuggestion) {
      own = Wait(Extensions::GetSugIn(*device->Role(actor)))[0];
    } else if (c.ownerCancels) {
      own = Wait(Extensions::GetReqOut(*device->Role(actor)))[0];
    } else {
      own = Wait(Extensions::GetReqIn(*device->Role(actor)))[0];
    }
    log.Clear();
    Wait(Extensions::Cancel(own, actor));
    Settle(*device);

    EXPECT_EQ(Read<DbProjectMembers>(ownerRows.member)->Status(), S::Active);
    EXPECT_EQ(Read<DbMemberProjects>(ownerRows.memberProject)->Status(), S::Active);
    if (c.inviteeHasRows) {
      EXPECT_EQ(Read<DbProjectMembers>(inviteeRows.member)->Status(), S::Declined);
      EXPECT_EQ(Read<DbMemberProjects>(inviteeRows.memberProject)->Status(), S::Declined);
      EXPECT_EQ(Read<DbMemberTasks>(inviteeTask)->Status(), S::Inactive);
      EXPECT_THAT(Responsible(project.tasks[0]), IsEmpty());
      EXPECT_THAT(Warnings(), IsEmpty());
    } else {
      EXPECT_THAT(Warnings(), ElementsAre(HasSubstr("without an active project-member row"),
                                          HasSubstr("without an active member-project row")));
    }
  }
}

// Removing a member from a project, both overloads: the role leaves every task it is listed on,
// only its own photos of the project end, and the membership rows end Declined while invited,
// Inactive once joined. A missing row on either side is passed over with a warning and the rest
// still happens.
TEST_F(Membership, RemovingAMemberEndsBothSidesAndToleratesAMissingRow) {
  struct Case {
    const char* name;
    S status;
    bool projectSide;
    bool memberSide;
    bool byRow;  // RemoveMember(member-project row), else RemoveMember(project id, role id)
    S ended;
    std::vector<const char*> warnings;
  };
  const std::vector<Case> cases = {
      {"invited", S::Invited, true, true, false, S::Declined, {}},
      {"joined, by its member-project row", S::Active, true, true, true, S::Inactive, {}},
      {"invited without a member-project row", S::Invited, true, false, false, S::Declined, {"member-project"}},
      {"joined without a project-member row", S::Active, false, true, true, S::Inactive, {"project-member"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owner = NewMember();
    const auto member = NewMember();
    const auto project = NewProject(owner);
    const auto ownerRows = AddMembership(project, owner, S::Active);
    const auto ownerTask = AddResponsible(project, project.tasks[0], owner);
    const auto rows = AddMembership(project, member, c.status, c.projectSide, c.memberSide);
    // Listed twice on the first task (each listing is one entry), once on the second.
    const auto task0 = AddResponsible(project, project.tasks[0], member);
    const auto task1 = AddResponsible(project, project.tasks[1], member);
    project.tasks[0]->ResponsibleMRIDList()->Add(member);
    const auto ownPhoto = AddPhoto(project, member);
    const auto ownerPhoto = AddPhoto(project, owner);
    SettleWriter();

    const auto device = Open(true);
    log.Clear();
    if (c.byRow) {
      const auto row = Wait(Extensions::GetProject(*device->Role(member), project.ID()));
      ASSERT_NE(row, nullptr);
      Wait(device->projects->RemoveMember(row));
    } else {
      Wait(device->projects->RemoveMember(project.ID(), member));
    }
    Settle(*device);

    EXPECT_THAT(Responsible(project.tasks[0]), ElementsAre(owner, member));
    EXPECT_THAT(Responsible(project.tasks[1]), IsEmpty());
    EXPECT_EQ(Read<DbMemberTasks>(task0)->Status(), S::Inactive);
    EXPECT_EQ(Read<DbMemberTasks>(task1)->Status(), S::Inactive);
    EXPECT_EQ(Read<DbMemberTasks>(ownerTask)->Status(), S::Active);
    EXPECT_EQ(Read<DbProjectPhotos>(ownPhoto)->Status(), S::Inactive);
    EXPECT_EQ(Read<DbProjectPhotos>(ownerPhoto)->Status(), S::Active);
    if (c.projectSide) {
      EXPECT_EQ(Read<DbProjectMembers>(rows.member)->Status(), c.ended);
    }
    if (c.memberSide) {
      EXPECT_EQ(Read<DbMemberProjects>(rows.memberProject)->Status(), c.ended);
    }
    EXPECT_EQ(Read<DbProjectMembers>(ownerRows.member)->Status(), S::Active);
    EXPECT_EQ(Read<DbMemberProjects>(ownerRows.memberProject)->Status(), S::Active);
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), c.warnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_THAT(warnings[i], HasSubstr(std::string("without an active ") + c.warnings[i] + " row"));
    }
  }
}

// Deactivating a project ends every member's member-project row and member tasks of that
// project (the creator's too, an invited member's as well), then the project and everything
// active below it; the members' rows of another project stay.
TEST_F(Membership, DeactivatingAProjectEndsEveryMembershipAndTheWholeTree) {
  const auto owner = NewMember();
  const auto invited = NewMember();
  const auto project = NewProject(owner);
  const auto other = NewProject(owner);
  const auto ownerRows = AddMembership(project, owner, S::Active);
  const auto invitedRows = AddMembership(project, invited, S::Invited);
  const auto otherRows = AddMembership(other, owner, S::Active);
  const std::vector<std::int64_t> memberTasks = {AddResponsible(project, project.tasks[0], owner),
                                                 AddResponsible(project, project.tasks[1], owner),
                                                 AddResponsible(project, project.tasks[1], invited)};
  const auto otherTask = AddResponsible(other, other.tasks[0], owner);
  const auto photo = AddPhoto(project, invited);
  SettleWriter();

  const auto device = Open(true);
  const auto loaded = Wait(device->Client()->GetRow<DbProjectMaster>(project.ID(), true));
  Wait(device->projects->Deactivate(loaded));
  Settle(*device);

  for (const auto key : {ownerRows.memberProject, invitedRows.memberProject})
    EXPECT_EQ(Read<DbMemberProjects>(key)->Status(), S::Inactive) << key;
  for (const auto key : memberTasks) EXPECT_EQ(Read<DbMemberTasks>(key)->Status(), S::Inactive) << key;
  for (const auto key : {ownerRows.member, invitedRows.member})
    EXPECT_EQ(Read<DbProjectMembers>(key)->Status(), S::Inactive) << key;
  EXPECT_EQ(Read<DbProjectMaster>(project.ID())->Status(), S::Inactive);
  EXPECT_EQ(Read<DbProjectDeliverables>(project.tasks[0]->ParentID())->Status(), S::Inactive);
  for (const auto& task : project.tasks) EXPECT_EQ(Read<DbProjectTasks>(task->RowID())->Status(), S::Inactive);
  EXPECT_EQ(Read<DbProjectPhotos>(photo)->Status(), S::Inactive);
  EXPECT_EQ(Read<DbMemberProjects>(otherRows.memberProject)->Status(), S::Active);
  EXPECT_EQ(Read<DbMemberTasks>(otherTask)->Status(), S::Active);
  EXPECT_EQ(Read<DbProjectMaster>(other.ID())->Status(), S::Active);
}

// One invitation's life, each member on a device of its own: invited by the owner's request
// (both rows Invited, the request and the membership seen on the invitee's device), accepted
// (Active, joined), removed (Inactive), invited again through a suggestion (the same rows
// Invited again: invitation date now, joining date cleared, the new roles), declined (Declined).
TEST_F(Membership, AnInvitationMovesOneMembershipThroughItsLifeOnTheSameRows) {
  const auto owner = NewMember();
  const auto invitee = NewMember("ivy@example.org");
  const auto suggester = NewMember();
  const auto project = NewProject(owner);
  AddMembership(project, owner, S::Active);
  SettleWriter();

  MembershipRows keys;
  const auto expect = [&](const char* step, S status, const std::vector<std::int64_t>& roles, bool joined) {
    SCOPED_TRACE(step);
    const auto rows = MembershipOf(project, invitee);
    ASSERT_EQ(rows.members.size(), 1U);
    ASSERT_EQ(rows.memberProjects.size(), 1U);
    const auto& member = rows.members[0];
    const auto& memberProject = rows.memberProjects[0];
    if (keys.member == 0) keys = {member->RowID(), memberProject->RowID()};
    EXPECT_EQ(member->RowID(), keys.member);
    EXPECT_EQ(memberProject->RowID(), keys.memberProject);
    EXPECT_EQ(member->Status(), status);
    EXPECT_EQ(memberProject->Status(), status);
    EXPECT_EQ(member->RoleIDList()->Snapshot(), roles);
    EXPECT_EQ(member->DateJoined().has_value(), joined);
    EXPECT_FALSE(member->DateCompleted().has_value());
    EXPECT_EQ(memberProject->ProjectMembersRowID(), keys.member);
  };

  {
    const auto device = Open(true);
    Wait(device->projects->InviteMember(Load(*device, project), invitee, Invitation(owner, project), {7}));
    Settle(*device);
  }
  expect("invited", S::Invited, {7}, false);
  {
    const auto device = Open();
    const auto role = device->Role(invitee);
    const auto pending = Wait(Extensions::GetReqIn(*role));
    ASSERT_EQ(pending.size(), 1U);
    EXPECT_EQ(pending[0]->FeatureID(), project.ID());
    const auto seen = Wait(Extensions::GetProject(*role, project.ID()));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Status(), S::Invited);
    (void)Wait(Extensions::Accept(pending[0]));
    Settle(*device);
  }
  expect("accepted", S::Active, {7}, true);
  {
    const auto device = Open(true);
    Wait(device->projects->RemoveMember(project.ID(), invitee));
    Settle(*device);
  }
  expect("removed", S::Inactive, {7}, true);

  const auto invitedAgain = Platform::DateTime(2026, 5, 6, 7, 8, 9, Platform::DateTimeKind::Local);
  {
    const auto device = Open(true);
    device->projects->SetClock([invitedAgain] { return invitedAgain; });
    Wait(
        device->projects->InviteMember(Load(*device, project), invitee, Invitation(suggester, owner, project), {8, 9}));
    Settle(*device);
  }
  expect("invited again", S::Invited, {8, 9}, false);
  EXPECT_EQ(Read<DbProjectMembers>(keys.member)->DateInvited(), invitedAgain);
  {
    const auto device = Open(true);
    const auto pending = Wait(Extensions::GetSugIn(*device->Role(invitee)));
    ASSERT_EQ(pending.size(), 1U);
    Wait(Extensions::Cancel(pending[0], invitee));
    Settle(*device);
  }
  expect("declined", S::Declined, {8, 9}, false);
}

// A member who has joined the project and is invited into it again stays as it was: the same
// rows Active, its invitation and joining dates, its roles (with those the invitation adds) and
// its task. Answering that invitation, by declining or by accepting it, changes none of it.
TEST_F(Membership, InvitingAJoinedMemberAgainLeavesItsMembershipInForce) {
  struct Case {
    const char* name;
    bool bySuggestion;
    std::vector<std::int64_t> asked;
    bool accepted;  // else declined by the member
    std::vector<std::int64_t> rolesAfter;
  };
  const std::vector<Case> cases = {
      {"a request asking for another role, declined", false, {8, 7}, false, {7, 8}},
      {"a suggestion asking for a held role, declined", true, {7}, false, {7}},
      {"a request asking for another role, accepted", false, {8}, true, {7, 8}},
      {"a suggestion asking for nothing new, accepted", true, {7}, true, {7}},
  };
  const auto invitedAt = Platform::DateTime(2026, 3, 4, 5, 6, 7, Platform::DateTimeKind::Local);
  const auto joinedAt = Platform::DateTime(2026, 3, 5, 6, 7, 8, Platform::DateTimeKind::Local);
  const auto invitedAgainAt = Platform::DateTime(2026, 6, 7, 8, 9, 10, Platform::DateTimeKind::Local);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owner = NewMember();
    const auto joined = NewMember("jo@example.org");
    const auto suggester = NewMember();
    const auto project = NewProject(owner);
    AddMembership(project, owner, S::Active);
    auto member = DbRow::Create<DbProjectMembers>(S::Active);
    member->SetMemberRoleID(joined);
    member->SetDateInvited(invitedAt);
    member->SetDateJoined(joinedAt);
    member->RoleIDList()->SetItems({7});
    Wait(project.row->ProjectMembersList()->Add(member));
    auto memberProject = DbRow::Create<DbMemberProjects>(S::Active);
    memberProject->SetProjectID(project.ID());
    memberProject->SetProjectMembersRowID(member->RowID());
    Wait(WriterRole(joined)->MemberProjectsList()->Add(memberProject));
    const auto memberTask = AddResponsible(project, project.tasks[0], joined);
    SettleWriter();

    {
      const auto device = Open(true);
      device->projects->SetClock([invitedAgainAt] { return invitedAgainAt; });
      std::shared_ptr<Client::IDbPendConnection> invitation;
      if (c.bySuggestion) {
        invitation = Invitation(suggester, owner, project);
      } else {
        invitation = Invitation(owner, project);
      }
      Wait(device->projects->InviteMember(Load(*device, project), joined, invitation, c.asked));
      Settle(*device);
    }
    // Each receiver answers on a device of its own; a suggestion connects once both accepted.
    const auto answer = [&](std::int64_t actor) {
      const auto device = Open(true);
      const auto role = device->Role(actor);
      std::shared_ptr<Client::IDbPendConnection> pending;
      if (c.bySuggestion) {
        const auto suggestions = Wait(Extensions::GetSugIn(*role));
        ASSERT_EQ(suggestions.size(), 1U);
        pending = suggestions[0];
        if (c.accepted) (void)Wait(Extensions::Accept(suggestions[0], actor));
      } else {
        const auto requests = Wait(Extensions::GetReqIn(*role));
        ASSERT_EQ(requests.size(), 1U);
        pending = requests[0];
        if (c.accepted) (void)Wait(Extensions::Accept(requests[0]));
      }
      if (!c.accepted) Wait(Extensions::Cancel(pending, actor));
      Settle(*device);
    };
    answer(joined);
    if (c.bySuggestion && c.accepted) answer(owner);

    const auto rows = MembershipOf(project, joined);
    ASSERT_EQ(rows.members.size(), 1U);
    ASSERT_EQ(rows.memberProjects.size(), 1U);
    EXPECT_EQ(rows.members[0]->RowID(), member->RowID());
    EXPECT_EQ(rows.members[0]->Status(), S::Active);
    EXPECT_EQ(rows.members[0]->DateInvited(), invitedAt);
    EXPECT_EQ(rows.members[0]->DateJoined(), joinedAt);
    EXPECT_EQ(rows.members[0]->RoleIDList()->Snapshot(), c.rolesAfter);
    EXPECT_EQ(rows.memberProjects[0]->Status(), S::Active);
    EXPECT_EQ(rows.memberProjects[0]->ProjectMembersRowID(), member->RowID());
    EXPECT_EQ(Read<DbMemberTasks>(memberTask)->Status(), S::Active);
    EXPECT_THAT(Responsible(project.tasks[0]), ElementsAre(joined));
  }
}

// Who is e-mailed about an invitation: a member gets one connection e-mail, copied to the
// project owner for a suggestion (to nobody when the owner has no address) and to nobody for a
// request; a device contact gets only its invitation to join, and the membership rows are made
// for the member made from it. A connection of another kind is refused before anything is sent.
TEST_F(Membership, AnInvitationMailsTheInviteeOnceAndCopiesTheOwnerOnSuggestions) {
  struct Case {
    const char* name;
    bool bySuggestion;
    bool toContact;
    bool ownerHasAddress;
    int mail;
    std::vector<std::string> copies;
  };
  const std::vector<Case> cases = {
      {"request to a member", false, false, true, kConnectionMail, {}},
      {"suggestion to a member", true, false, true, kConnectionMail, {"owner@example.org"}},
      {"suggestion to a member, the owner without an address", true, false, false, kConnectionMail, {}},
      {"request to a device contact", false, true, true, kRequestInvite, {}},
      {"suggestion to a device contact", true, true, true, kSuggestionInvite, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owner = c.ownerHasAddress ? NewMember("owner@example.org") : NewMember();
    const auto suggester = NewMember();
    const auto address = "ivy" + std::to_string(n++) + "@example.org";
    const auto member = c.toContact ? std::int64_t{0} : NewMember(address);
    const auto project = NewProject(owner);
    SettleWriter();

    const auto device = Open(true);
    auto invitee = member;
    if (c.toContact) {
      auto contact = std::make_shared<Data::DeviceContact>();
      contact->FirstName = "Ivy";
      contact->Emails = {address};
      invitee = contact->TempMemberRoleID();
    }
    std::shared_ptr<DbRequestedConnectionsMaster> request;
    std::shared_ptr<DbSuggestedConnectionsMaster> suggestion;
    std::shared_ptr<Client::IDbPendConnection> connection;
    if (c.bySuggestion) {
      connection = suggestion = Invitation(suggester, owner, project);
    } else {
      connection = request = Invitation(owner, project);
    }
    const auto mailsBefore = LoggedEmails().size();
    Wait(device->projects->InviteMember(Load(*device, project), invitee, connection, {7}));
    Settle(*device);

    const auto mails = LoggedEmails();
    ASSERT_EQ(mails.size(), mailsBefore + 1);
    EXPECT_EQ(mails.back()["type"], c.mail);
    EXPECT_EQ(mails.back()["toAddresses"], Json::array({address}));
    EXPECT_EQ(mails.back()["ccAddresses"], Json(c.copies));
    const auto made = suggestion ? suggestion->Suggestee1MRID() : request->RequesteeMRID();
    if (c.toContact) {
      EXPECT_GT(made, 0);
    } else {
      EXPECT_EQ(made, member);
    }
    const auto rows = MembershipOf(project, made);
    ASSERT_EQ(rows.members.size(), 1U);
    ASSERT_EQ(rows.memberProjects.size(), 1U);
    EXPECT_EQ(rows.members[0]->Status(), S::Invited);
    EXPECT_EQ(rows.memberProjects[0]->Status(), S::Invited);
  }

  const auto owner = NewMember();
  const auto invitee = NewMember("ivy@example.org");
  const auto project = NewProject(owner);
  SettleWriter();
  const auto device = Open(true);
  const auto loaded = Load(*device, project);
  const auto meeting = std::make_shared<Data::MeetConnection>(device->Role(owner));
  const auto requestsBefore = device->transport->Requests().size();
  const auto mailsBefore = LoggedEmails().size();
  try {
    Wait(device->projects->InviteMember(loaded, invitee, meeting, {7}));
    ADD_FAILURE() << "no failure";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "Unknown connection type.");
  }
  EXPECT_EQ(device->transport->Requests().size(), requestsBefore);
  EXPECT_EQ(LoggedEmails().size(), mailsBefore);
  EXPECT_THAT(MembershipOf(project, invitee).members, IsEmpty());
}

// Disconnecting ends only the role's own side: its row Inactive (spheres kept), the other role
// out of only this role's sphere lists that the connection named; the other side keeps its row
// and lists; connecting again reuses the row. Another role's row fails before any write.
TEST_F(Membership, DisconnectEndsOnlyTheOwnSideAndAReconnectionReusesTheRow) {
  const auto ann = NewMember();
  const auto bo = NewMember();
  const auto cy = NewMember();
  const auto senders = Open();
  SendRequest(*senders, ann, cy, {3});
  SendRequest(*senders, ann, bo, {3, 8});
  for (const auto receiver : {cy, bo}) {
    const auto device = Open();
    for (const auto& request : Wait(Extensions::GetReqIn(*device->Role(receiver))))
      (void)Wait(Extensions::Accept(request));
    Settle(*device);
  }

  const auto device = Open();
  const auto annRole = device->Role(ann);
  const auto rows = Wait(annRole->MemberConnectionsList()->TypedGetActive());
  std::shared_ptr<DbMemberConnections> toBo;
  for (const auto& row : rows)
    if (row->ToMemberRoleID() == bo) toBo = row;
  ASSERT_NE(toBo, nullptr);

  // Another role's row: refused before anything is sent.
  const auto boRow = Wait(device->Role(bo)->MemberConnectionsList()->TypedGetActive());
  ASSERT_EQ(boRow.size(), 1U);
  const auto requestsBefore = device->transport->Requests().size();
  try {
    Wait(Extensions::Disconnect(annRole, boRow[0]));
    ADD_FAILURE() << "no failure";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "Connection is from a different member than given.");
    EXPECT_EQ(e.ParamName(), "connection");
  }
  EXPECT_EQ(device->transport->Requests().size(), requestsBefore);

  Wait(Extensions::Disconnect(annRole, toBo));
  Settle(*device);
  const auto ended = Read<DbMemberConnections>(toBo->RowID());
  EXPECT_EQ(ended->Status(), S::Inactive);
  EXPECT_THAT(ended->SphereConnectionList()->Snapshot(), ElementsAre(3, 8));
  EXPECT_THAT(SpheresOf(ann), UnorderedElementsAre(std::make_pair(std::int64_t{3}, std::vector<std::int64_t>{cy}),
                                                   std::make_pair(std::int64_t{8}, std::vector<std::int64_t>{})));
  EXPECT_THAT(SpheresOf(bo), UnorderedElementsAre(std::make_pair(std::int64_t{3}, std::vector<std::int64_t>{ann}),
                                                  std::make_pair(std::int64_t{8}, std::vector<std::int64_t>{ann})));
  EXPECT_EQ(Read<DbMemberConnections>(boRow[0]->RowID())->Status(), S::Active);
  EXPECT_THAT(ConnectedTo(*device->Client(), ann), ElementsAre(cy));

  // Connecting again brings the same row back.
  Enter(*senders);
  SendRequest(*senders, bo, ann, {8});
  const auto again = Open();
  const auto pair = Wait(Extensions::Accept(Wait(Extensions::GetReqIn(*again->Role(ann)))[0]));
  Settle(*again);
  EXPECT_EQ(pair[1]->RowID(), toBo->RowID());
  EXPECT_EQ(Read<DbMemberConnections>(toBo->RowID())->Status(), S::Active);
  EXPECT_EQ(ConnectionsOf(*again->Client(), ann).size(), 2U);
}

}  // namespace
}  // namespace Kelvora::App::Testing

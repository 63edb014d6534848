// The fixture of the connection tests against the test service, one device per member: a
// device is its own transport, client and managers, switched into the app's slots with Enter;
// the sender's device writes a pending connection and its index rows as sending does, and a
// reader that has loaded nothing reads back what the service holds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Email/EmailManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/WhereQuery.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Kelvora.App/ManagerSteps.h"

namespace Kelvora::App::Testing {
namespace connect_support {

using Client::DbRow;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberSpheres;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemRequestedConnectionOut;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using S = Client::DbStatusMasterKeys;

inline constexpr std::int32_t kFree = 1;
inline constexpr std::int32_t kBusiness = 21;
inline constexpr std::int32_t kReason = 4;

// One device: its own transport, client, database manager, member manager, e-mail manager and,
// when asked for, project manager.
struct Device {
  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  std::shared_ptr<AppManager::EmailManager> emails = std::make_shared<AppManager::EmailManager>();
  std::shared_ptr<AppManager::DatabaseManager> database;
  std::shared_ptr<Client::ServiceTesting::RecordingTransport> transport;
  std::shared_ptr<AppManager::MemberManager> members;
  std::shared_ptr<AppManager::ProjectManager> projects;  // when opened with one

  [[nodiscard]] std::shared_ptr<Client::KelvoraClient> Client() const { return database->Client(); }
  [[nodiscard]] std::shared_ptr<DbMemberRoleMaster> Role(std::int64_t id) const { return Wait(members->GetRole(id)); }
};

// A project invitation's feature columns.
struct Feature {
  std::optional<std::int64_t> master;
  std::optional<std::int64_t> id;
};

// A sent request and the keys of its index rows.
struct SentRequest {
  std::shared_ptr<DbRequestedConnectionsMaster> row;
  std::int64_t outRow = 0;  // the requester's
  std::int64_t inRow = 0;   // the requestee's
};
// A sent suggestion and the keys of its index rows.
struct SentSuggestion {
  std::shared_ptr<DbSuggestedConnectionsMaster> row;
  std::int64_t outRow = 0;  // the suggester's
  std::int64_t in1Row = 0;  // suggestee 1's
  std::int64_t in2Row = 0;  // suggestee 2's
};

class Connecting : public ManagerServiceTest {
 protected:
  Connecting() {
    InsertMembershipType(kFree, "Free", false);
    InsertMembershipType(kBusiness, "Business", true);
  }

  // A member with one role, written by another client; answers the role's id.
  std::int64_t NewMember(std::int32_t membershipType = kFree) {
    auto account = DbMemberData::Create(S::Active);
    account->SetMembershipType(membershipType);
    account->SetRoleQuantity(1);
    Wait(writer.Insert(account));
    auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(account->RowID(), 0), S::Active);
    role->SetPermissionsID(5);
    role->SetFirstName("Ann");
    Wait(writer.Insert(role));
    return role->MemberRoleID();
  }

  // A new device, now the app's: its own client and managers.
  std::shared_ptr<Device> Open(bool withProjects = false) {
    // The device reads what the other client wrote, counters included: a list's parent counter
    // is written after its row, so a device opened before it lands would see an empty list.
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    AppManager::Reset();
    auto device = std::make_shared<Device>();
    device->database = NewStart();
    device->transport = transport;
    Enter(*device);
    device->members = Install(std::make_shared<AppManager::MemberManager>(device->database));
    Wait(device->members->UpdateCaches());
    if (withProjects) {
      device->projects = Install(std::make_shared<AppManager::ProjectManager>(device->database));
      Wait(device->projects->UpdateCaches());
    }
    return device;
  }
  // Back to a device opened before, with whatever it has loaded.
  static void Enter(const Device& device) {
    AppManager::Reset();
    AppManager::SetScreens(device.screens);
    AppManager::SetDatabase(device.database);
    AppManager::SetEmails(device.emails);
    if (device.members) AppManager::SetMembers(device.members);
    if (device.projects) AppManager::SetProjects(device.projects);
  }
  static void Settle(const Device& device) { EXPECT_TRUE(Wait(device.Client()->WaitUntilFinished()).empty()); }

  template <typename T>
  static void Fill(T& row, const std::vector<std::int64_t>& spheres, const Feature& feature) {
    row.SetWhyConnect("fair");
    row.SetReason(kReason);
    row.SphereList()->SetItems(spheres);
    row.SetFeatureMasterID(feature.master);
    row.SetFeatureID(feature.id);
  }
  // Sent on the device as sending does: the statuses Sent, the row inserted, then the index rows.
  static SentRequest SendRequest(const Device& device, std::int64_t requester, std::int64_t requestee,
                                 const std::vector<std::int64_t>& spheres = {}, const Feature& feature = {}) {
    SentRequest sent;
    sent.row = DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    sent.row->SetRequesterMRID(requester);
    sent.row->SetRequesteeMRID(requestee);
    sent.row->SetRequesterStatus(S::Sent);
    sent.row->SetRequesteeStatus(S::Sent);
    Fill(*sent.row, spheres, feature);
    Wait(device.Client()->Insert(sent.row));
    auto out = DbMemRequestedConnectionOut::Create(sent.row->RowID(), S::Sent);
    Wait(device.Role(requester)->MemRequestedConnectionOutList()->Add(out));
    auto in = DbMemRequestedConnectionIn::Create(sent.row->RowID(), S::Sent);
    Wait(device.Role(requestee)->MemRequestedConnectionInList()->Add(in));
    sent.outRow = out->RowID();
    sent.inRow = in->RowID();
    Settle(device);
    return sent;
  }
  static SentSuggestion SendSuggestion(const Device& device, std::int64_t suggester, std::int64_t suggestee1,
                                       std::int64_t suggestee2, const Feature& feature = {}) {
    SentSuggestion sent;
    sent.row = DbRow::Create<DbSuggestedConnectionsMaster>(S::Sent);
    sent.row->SetSuggesterMRID(suggester);
    sent.row->SetSuggestee1MRID(suggestee1);
    sent.row->SetSuggestee2MRID(suggestee2);
    sent.row->SetSuggesterStatus(S::Sent);
    sent.row->SetSuggestee1Status(S::Sent);
    sent.row->SetSuggestee2Status(S::Sent);
    Fill(*sent.row, {}, feature);
    Wait(device.Client()->Insert(sent.row));
    auto out = DbMemSuggestedConnectionOut::Create(sent.row->RowID(), S::Sent);
    Wait(device.Role(suggester)->MemSuggestedConnectionOutList()->Add(out));
    auto in1 = DbMemSuggestedConnectionIn::Create(sent.row->RowID(), S::Sent);
    Wait(device.Role(suggestee1)->MemSuggestedConnectionInList()->Add(in1));
    auto in2 = DbMemSuggestedConnectionIn::Create(sent.row->RowID(), S::Sent);
    Wait(device.Role(suggestee2)->MemSuggestedConnectionInList()->Add(in2));
    sent.outRow = out->RowID();
    sent.in1Row = in1->RowID();
    sent.in2Row = in2->RowID();
    Settle(device);
    return sent;
  }

  // What the service holds now, read by a client that has loaded nothing before.
  template <typename T>
  std::shared_ptr<T> Read(std::int64_t key) {
    Client::KelvoraClient reader(BaseUrl());
    return Wait(reader.GetRow<T>(key, false));
  }
  template <typename TIndex>
  S IndexStatus(std::int64_t key) {
    return Read<TIndex>(key)->Status();
  }
  // The role's connection rows of any status, as the client reads them from the service.
  static std::vector<std::shared_ptr<DbMemberConnections>> ConnectionsOf(Client::KelvoraClient& client,
                                                                         std::int64_t roleID) {
    return Wait(client.SearchRows<DbMemberConnections>(
        Client::WhereQuery::From(DbMemberConnections::GetParentCondition(roleID)), false));
  }
  // The ids that the role's active connection rows point to.
  static std::vector<std::int64_t> ConnectedTo(Client::KelvoraClient& client, std::int64_t roleID) {
    std::vector<std::int64_t> ids;
    for (const auto& row : ConnectionsOf(client, roleID))
      if (row->Status() == S::Active) ids.push_back(row->ToMemberRoleID());
    return ids;
  }
  // The role's sphere rows: sphere id and the member roles recorded in it.
  std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> SpheresOf(std::int64_t roleID) {
    Client::KelvoraClient reader(BaseUrl());
    const auto rows = Wait(reader.SearchRows<DbMemberSpheres>(
        Client::WhereQuery::From(DbMemberSpheres::GetParentCondition(roleID)), false));
    std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> spheres;
    for (const auto& row : rows) spheres.emplace_back(row->SphereID(), row->ConnectionMRIDList()->Snapshot());
    return spheres;
  }
};

}  // namespace connect_support

using connect_support::Connecting;
using connect_support::Device;
using connect_support::Feature;
using connect_support::kBusiness;
using connect_support::kFree;
using connect_support::kReason;
using connect_support::SentRequest;
using connect_support::SentSuggestion;

}  // namespace Kelvora::App::Testing

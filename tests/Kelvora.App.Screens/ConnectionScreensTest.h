// ConnectionScreensTest: the connection screens' fixture on the test service: the default photo
// row, permission sets seen by everybody and by nobody, the spheres Arts (primary) with Painting,
// Sculpture and Music, people with named roles, and accepted connections between two roles.
//
//   class RequestScreens : public ConnectionScreensTest {};
//   const auto mia = Person("Mia", "Moss", {"mia@example.org"});
//   Connect(mia, lin, {arts->RowID(), painting->RowID()});
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {

class ConnectionScreensTest : public ScreenTest {
 protected:
  using DbRequestedConnectionsMaster = Client::Tables::DbRequestedConnectionsMaster;
  using DbSphereMaster = Client::Tables::DbSphereMaster;
  using ResultWithConnection = Data::ResultWithConnection;
  using S = Client::DbStatusMasterKeys;
  using Category = Client::Tables::DbSphereCategories::Keys;
  static constexpr std::int32_t kFree = 1;  // the catalogue's person type

 protected:
  ConnectionScreensTest() {
    // Searches join the default photo row (key 1) for every role without a photo.
    (void)Run(Screens::SeedSystemImages(seeder, photoStore, "kelvora-photos", 999999));
    viewableSet = PermissionSet(Client::PermissionsFlags::View);
    hiddenSet = PermissionSet(Client::PermissionsFlags{});
    arts = InsertSphere("Arts", Category::Primary);
    painting = InsertSphere("Painting", Category::Standard, arts);
    sculpture = InsertSphere("Sculpture", Category::Standard, arts);
    music = InsertSphere("Music", Category::Standard, arts);
    Flush();
    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
  }

  std::int64_t PermissionSet(Client::PermissionsFlags everyone) {
    auto set = Client::DbRow::CreateForReading<Client::Tables::DbPermissionsMaster>();
    set->ReadJson(nlohmann::json{{"everyoneFlags", static_cast<int>(everyone)}, {"status", 1}});
    set->OnDeserialization();
    auto row = set->DeepCopy();
    Client::ServiceTesting::Wait(writer.Insert(row));
    return row->RowID();
  }
  void Flush() { EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty()); }

  // A person with one role per address, every role named so and seen by everybody (or nobody).
  Member Person(const std::string& first, const std::string& last, std::vector<std::string> emails,
                bool viewable = true) {
    auto member = NewMember(std::move(emails));
    member.account->SetMembershipType(kFree);
    for (const auto& role : member.roles) {
      role->SetPermissionsID(viewable ? viewableSet : hiddenSet);
      role->SetFirstName(first);
      role->SetLastName(last);
    }
    Flush();
    return member;
  }
  // A request between the two roles with those spheres, accepted by the requestee.
  void Connect(const Member& from, const Member& to, const std::vector<std::int64_t>& spheres) {
    auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    request->SetRequesterMRID(ID(from));
    request->SetRequesteeMRID(ID(to));
    request->SetRequesterStatus(S::Sent);
    request->SetRequesteeStatus(S::Sent);
    request->SphereList()->SetItems(spheres);
    Client::ServiceTesting::Wait(writer.Insert(request));
    Flush();
    const auto held = Run(database->Client()->GetRow<DbRequestedConnectionsMaster>(request->RowID(), false));
    (void)Run(Extensions::Accept(held));
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }


  void SetSpheres(const std::shared_ptr<Client::IDbPendConnection>& connection,
                  const std::shared_ptr<UI::SpheresPickerScript>& picker, std::vector<std::int64_t> spheres) {
    connection->SphereList()->SetItems(spheres);
    picker->UpdateFieldsFromData();
    Idle();
  }
  std::string Text(ScreenName screen, const std::string& name) {
    return Find<UI::KVText>(screen, name)->GetParsedText();
  }
  // The record of the role with the signed-in role's state towards it, as a search gives it.
  std::shared_ptr<ResultWithConnection> ResultFor(const Member& shown) {
    const auto role = Run(members->GetRole(ID(shown)));
    return Run(ResultWithConnection::Create(members->Current(), role));
  }
  static std::int64_t ID(const Member& member) { return member.role->MemberRoleID(); }

  std::shared_ptr<DbSphereMaster> arts, painting, sculpture, music;
  std::int64_t viewableSet = 0;
  std::int64_t hiddenSet = 0;
};

}  // namespace Kelvora::App::Testing

// ProjectWorldTest: the project-work widgets against the test service. On top of SignInTest (the
// real database and member managers, a signed-in member's screens) it puts the real project
// manager in its slot, a scene for every LW screen that records the arguments it was opened
// with, and a project world written by another client:
//   - three members: owner (owns the project), member (a project member with the Lead role),
//     stranger (no part in it);
//   - catalogue roles Lead and Helper (active) and Retired (inactive);
//   - permission sets: open (everyone View), closed (everyone nothing), editable (everyone View
//     and Edit); the project governed by open;
//   - the project "Harbour" with RoleIDList [Lead, Helper], its deliverables "Plan", "Build",
//     "Ship" (positions 0..2), two tasks under each ("<deliverable> 1", "<deliverable> 2") with
//     one action item each;
//   - field rows of LW screens by ScreenField (catalogue texts), loaded by UpdateCaches.
//
//   class Rows : public ProjectWorldTest {};
//   TEST_F(Rows, ...) {
//     SignInAs(stranger);                                  // its screen shown
//     auto project = AppProject();                         // the app client's live row
//     auto deliverables = Run(project->ProjectDeliverablesList()->TypedGetActive());
//     transport->Searches();                               // what the app's client asked
//   }
//
// Rows read back through the app's client are live rows of that client; the world's rows are
// the writer's (another device). LWOpened() lists the LW screens shown with their arguments.
// Thread rule: the test's (main) thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {

class ProjectWorldTest : public SignInTest {
 protected:
  using DbPermissionsMaster = Client::Tables::DbPermissionsMaster;
  using DbProjectDeliverables = Client::Tables::DbProjectDeliverables;
  using DbProjectMaster = Client::Tables::DbProjectMaster;
  using DbProjectMembers = Client::Tables::DbProjectMembers;
  using DbProjectTasks = Client::Tables::DbProjectTasks;
  using DbRoleMaster = Client::Tables::DbRoleMaster;
  using F = Client::PermissionsFlags;
  using S = Client::DbStatusMasterKeys;

  // fakePhotos false: the real photo manager over the fake store (photoStore).
  explicit ProjectWorldTest(bool fakePhotos = true) : SignInTest(true, fakePhotos) {
    for (int screen = static_cast<int>(ScreenName::LWHome); screen <= static_cast<int>(ScreenName::LWProjectNeed);
         ++screen) {
      const auto name = static_cast<ScreenName>(screen);
      if (name == ScreenName::LWHome) continue;  // SignInTest's own
      Platform::SceneManager::Register(Platform::ToString(name), [this, name](Platform::Scene&) {
        auto canvas = Platform::GameObject::Create("Canvas");
        (void)UI::BuildScreenHeader(canvas, Platform::ToString(name));
        canvas->AddComponent<OpenedRecorder>(lwOpened_, name);
      });
    }
    owner = NewMember("owner@example.org");
    member = NewMember("member@example.org");
    stranger = NewMember("stranger@example.org");
    lead = InsertRole("Lead", S::Active);
    helper = InsertRole("Helper", S::Active);
    retired = InsertRole("Retired", S::Inactive);
    open = InsertSet(F::View);
    closed = InsertSet(F::None);
    editable = InsertSet(F::View | F::Edit);

    project = DbProjectMaster::Create(writer, S::Active);
    project->SetMemberRoleID(owner.role->MemberRoleID());
    project->SetName("Harbour");
    project->RoleIDList()->SetItems({lead->RowID(), helper->RowID()});
    Client::PermissionUtils::SetPermissions(*project, *open);
    Client::ServiceTesting::Wait(writer.Insert(project));
    auto joined = Client::DbRow::Create<DbProjectMembers>(S::Active);
    joined->SetMemberRoleID(member.role->MemberRoleID());
    joined->RoleIDList()->SetItems({lead->RowID()});
    Client::ServiceTesting::Wait(project->ProjectMembersList()->Add(joined));
    for (const char* name : {"Plan", "Build", "Ship"}) {
      auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
      deliverable->SetName(name);
      Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(deliverable));
      for (int i = 1; i <= 2; ++i) {
        auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
        task->SetName(std::string(name) + " " + std::to_string(i));
        Client::ServiceTesting::Wait(deliverable->ProjectTasksList()->Add(task));
        task->ActionItemsList()->Add(Client::Tables::ActionItem(0, "Do " + task->Name().value_or(""), false));
      }
      deliverables.push_back(deliverable);
    }
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());

    projects = std::dynamic_pointer_cast<AppManager::ProjectManager>(AppManager::Projects());
    Run(projects->UpdateCaches());
  }

  // Signs the role in and waits until its screen shows.
  void SignInAs(const Member& who) { SignIn(who.role); }
  // The project as the app's client reads it (a live row of that client).
  std::shared_ptr<DbProjectMaster> AppProject() {
    return Run(database->Client()->GetRow<DbProjectMaster>(project->RowID(), false));
  }
  // A catalogue role written by another client.
  std::shared_ptr<DbRoleMaster> InsertRole(const std::string& name, S status) {
    auto role = Client::DbRow::Create<DbRoleMaster>(status);
    role->ReadJson(nlohmann::json{{"name", name}});
    Client::ServiceTesting::Wait(writer.Insert(role));
    return role;
  }
  // A permission set with these everyone flags, written by another client.
  std::shared_ptr<DbPermissionsMaster> InsertSet(F everyone) {
    auto set = Client::DbRow::Create<DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(everyone);
    Client::ServiceTesting::Wait(writer.Insert(set));
    return set;
  }
  // Waits until both clients' writes are on the service.
  void Flush() {
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }
  // The shown screen's canvas, on which a test builds its lists.
  static std::shared_ptr<Platform::GameObject> Canvas() {
    return Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
  }
  // The text of the newest notification popup, or "" when none shows.
  static std::string Notification() {
    const auto popups = Platform::SceneManager::FindComponents<UI::Popups::NotificationPopupScript>();
    if (popups.empty()) return "";
    return popups.back()->GetComponentInChildren<UI::KVText>()->GetText();
  }
  // The role holds the writer's task (of deliverable `deliverable`), with its member-task row.
  void AssignWriter(const Member& who, const std::shared_ptr<DbProjectTasks>& task, std::size_t deliverable = 0) {
    auto row = Client::DbRow::Create<Client::Tables::DbMemberTasks>(S::Active);
    row->SetProjectID(project->RowID());
    row->SetDeliverableID(deliverables.at(deliverable)->RowID());
    row->SetTaskID(task->RowID());
    Client::ServiceTesting::Wait(who.role->MemberTasksList()->Add(row));
    task->ResponsibleMRIDList()->Add(who.role->MemberRoleID());
  }
  // What member cards need: the member roles' permission set, 5, which lets everyone view (sets
  // are inserted after newestSetID up to it), and the default photo row, key 1, that stands for
  // roles without a photo of their own (the member search joins a photo row).
  void SeedMemberCards(std::int64_t newestSetID = 0) {
    std::int64_t setID = newestSetID;
    while (setID < 5) setID = InsertSet(F::View)->RowID();
    EXPECT_EQ(setID, 5);
    const auto system = NewMember("system@example.org");
    auto photo = Client::DbRow::Create<Client::Tables::DbMemberPhotos>(S::Active);
    photo->SetPhotoAlbum("System");
    Client::ServiceTesting::Wait(system.role->MemberPhotosList()->Add(photo));
    system.role->SetMemberPhotoID(photo->RowID());
    EXPECT_EQ(photo->RowID(), 1);
  }
  // A field row of an LW screen's catalogue (the screen's feature row made on first use); the
  // database manager sees it after its next Run(database->UpdateCaches()).
  void ScreenField(ScreenName screen, const std::string& name, const std::string& value1 = "") {
    const auto feature = 950 + static_cast<int>(screen);
    const auto key = 9500 + static_cast<int>(screenFields_.size());
    if (std::find(features_.begin(), features_.end(), feature) == features_.end()) {
      features_.push_back(feature);
      Sql("INSERT INTO \"fm\" (\"rowid\", \"name\", \"featurecategory\", \"type\", \"helpcode\", \"fieldidlist\", "
          "\"lastupdated\", \"status\") VALUES (" +
          std::to_string(feature) + ", '" + Platform::ToString(screen) +
          "', 5, '', 0, '{}', now() AT TIME ZONE 'UTC', 1)");
    }
    screenFields_.push_back(key);
    Sql("UPDATE \"fm\" SET \"fieldidlist\" = array_append(\"fieldidlist\", " + std::to_string(key) +
        ") WHERE \"rowid\" = " + std::to_string(feature));
    Sql("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", \"lastupdated\", "
        "\"status\", \"maxcharacters\", \"value1\") VALUES (" +
        std::to_string(key) + ", '" + name + "', '{" + std::to_string(feature) +
        "}', 0, now() AT TIME ZONE 'UTC', 1, 40, '" + value1 + "')");
  }
  // The LW screens shown, with the arguments their load handlers got.
  [[nodiscard]] const std::vector<OpenedScreen>& LWOpened() const { return *lwOpened_; }

  Member owner, member, stranger;
  std::shared_ptr<DbRoleMaster> lead, helper, retired;
  std::shared_ptr<DbPermissionsMaster> open, closed, editable;
  std::shared_ptr<DbProjectMaster> project;                          // the writer's
  std::vector<std::shared_ptr<DbProjectDeliverables>> deliverables;  // the writer's, in position order
  std::shared_ptr<AppManager::ProjectManager> projects;

 private:
  std::shared_ptr<std::vector<OpenedScreen>> lwOpened_ = std::make_shared<std::vector<OpenedScreen>>();
  std::vector<int> features_;
  std::vector<int> screenFields_;
};

}  // namespace Kelvora::App::Testing

// Edge cases of the Extensions row operations against the test service that the operations' own
// suites leave open: the project-membership lookups, which skip inactive rows and answer none
// where a list's first-match would throw.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using S = DbStatusMasterKeys;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class ExtensionsOperationsService : public ManagerServiceTest {
 protected:
  ExtensionsOperationsService() : database(NewStart()) {
    AppManager::SetScreens(screens);
    AppManager::SetDatabase(database);
  }

  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  std::shared_ptr<AppManager::DatabaseManager> database;
};

// Rows written by another client in list order; each lookup reads through the app's client. An
// inactive row of the id comes first, so only a lookup that skips it finds the active one.
TEST_F(ExtensionsOperationsService, MembershipLookupsAnswerTheFirstActiveRowOrNone) {
  const std::int64_t owner = 70000, ann = 70100, bo = 70200, nobody = 70300;
  for (const auto id : {owner, ann, bo}) {
    auto role = DbMemberRoleMaster::Create(writer, id, S::Active);
    role->SetPermissionsID(5);
    Wait(writer.Insert(role));
  }
  auto project = DbProjectMaster::Create(writer, S::Active);
  project->SetMemberRoleID(owner);
  project->SetName("Bridge");
  project->SetPermissionsID(5);
  Wait(writer.Insert(project));
  std::map<std::int64_t, std::int64_t> activeMember;  // role -> its active project-member row
  for (const auto& [id, status] :
       std::vector<std::pair<std::int64_t, S>>{{ann, S::Inactive}, {ann, S::Active}, {bo, S::Inactive}}) {
    auto member = DbRow::Create<DbProjectMembers>(status);
    member->SetMemberRoleID(id);
    Wait(project->ProjectMembersList()->Add(member));
    if (status == S::Active) activeMember[id] = member->RowID();
  }
  const auto writersAnn = Wait(writer.GetRow<DbMemberRoleMaster>(ann));
  std::map<std::int64_t, std::int64_t> activeProject;  // project -> ann's active member-project row
  for (const auto& [projectID, status] : std::vector<std::pair<std::int64_t, S>>{
           {project->RowID(), S::Inactive}, {project->RowID(), S::Active}, {project->RowID() + 1, S::Inactive}}) {
    auto row = DbRow::Create<DbMemberProjects>(status);
    row->SetProjectID(projectID);
    row->SetProjectMembersRowID(1);
    Wait(writersAnn->MemberProjectsList()->Add(row));
    if (status == S::Active) activeProject[projectID] = row->RowID();
  }
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  const auto client = database->Client();
  const auto projectRead = Wait(client->GetRow<DbProjectMaster>(project->RowID()));
  for (const auto id : {ann, bo, nobody}) {
    SCOPED_TRACE(id);
    const auto row = Wait(Extensions::GetMember(*projectRead, id));
    EXPECT_EQ(row ? row->RowID() : -1, activeMember.contains(id) ? activeMember[id] : -1);
  }
  const auto annRead = Wait(client->GetRow<DbMemberRoleMaster>(ann));
  for (const auto projectID : {project->RowID(), project->RowID() + 1, project->RowID() + 2}) {
    SCOPED_TRACE(projectID);
    const auto row = Wait(Extensions::GetProject(*annRead, projectID));
    EXPECT_EQ(row ? row->RowID() : -1, activeProject.contains(projectID) ? activeProject[projectID] : -1);
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing

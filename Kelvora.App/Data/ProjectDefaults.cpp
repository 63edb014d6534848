/*
 * Gives a project its own copies of the template permission sets, one wait at a time. Each
 * optional set is skipped when its id is missing, and the creator's role is not applied here.
 */
#include "Kelvora.App/Data/ProjectDefaults.h"

#include <utility>

#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::Data {

Platform::Task<> ProjectDefaults::Apply(std::shared_ptr<Client::Tables::DbProjectMaster> project) const {
  if (!project) throw Platform::ArgumentNullException("project");
  auto database = AppManager::Database();
  // The value is copied before the first wait: the caller's object may be gone by then.
  const ProjectDefaults defaults = *this;

  auto own = co_await Platform::ReleaseContext(database->CopyPermissions(defaults.projectPermissionsID_));
  // The id stored is the copy's, not the template's, so the project does not share its set with
  // other projects.
  project->SetPermissionsID(own->RowID());
  // Tests whether an id is present, not its value: 11 is copied, null is skipped, and 0 would
  // still be looked up.
  if (defaults.taskPermissionsID_) {
    auto tasks = co_await Platform::ReleaseContext(database->CopyPermissions(*defaults.taskPermissionsID_));
    project->ProjectTasksPID().SetPermissionsID(tasks->RowID());
  }
  if (defaults.activityPermissionsID_) {
    auto activity = co_await Platform::ReleaseContext(database->CopyPermissions(*defaults.activityPermissionsID_));
    project->ProjectActivityPID().SetPermissionsID(activity->RowID());
  }
  if (defaults.docsPermissionsID_) {
    auto docs = co_await Platform::ReleaseContext(database->CopyPermissions(*defaults.docsPermissionsID_));
    // Documents differ from the two sets above: the copy is applied to the list object instead of
    // setting an id through a PID member.
    Client::PermissionUtils::SetPermissions(*project->ProjectDocsList(), *docs);
  }
}

}  // namespace Kelvora::App::Data

// ProjectDefaults: what a new project is given besides its first work rows: the catalogue role
// its creator holds, and the template permission sets copied for the project, for all its task
// lists, all its activity lists and its documents list. The server keeps it as the JSON value of
// a catalogue field row.
//
//   auto defaults = field->GetJsonValue<Data::ProjectDefaults>();
//   co_await defaults.Apply(project);   // the project's own copies of the templates
//
// {"ownerRoleID": 3, "projectPermissionsID": 10, "taskPermissionsID": 11,
//  "activityPermissionsID": null, "docsPermissionsID": null}
//
// An immutable value (JsonMembers is the JSON reader's way in); any thread. Apply continues on
// worker threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "Platform/Async/Task.h"

namespace Kelvora::Client::Tables {
class DbProjectMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App::Data {

class ProjectDefaults final {
 public:
  // Zeros and no optional templates (a field without a JSON value reads as this).
  ProjectDefaults() = default;
  ProjectDefaults(std::int64_t ownerRoleID, std::int64_t projectPermissionsID,
                  std::optional<std::int64_t> taskPermissionsID, std::optional<std::int64_t> activityPermissionsID,
                  std::optional<std::int64_t> docsPermissionsID)
      : ownerRoleID_(ownerRoleID),
        projectPermissionsID_(projectPermissionsID),
        taskPermissionsID_(taskPermissionsID),
        activityPermissionsID_(activityPermissionsID),
        docsPermissionsID_(docsPermissionsID) {}

  [[nodiscard]] std::int64_t OwnerRoleID() const noexcept { return ownerRoleID_; }
  [[nodiscard]] std::int64_t ProjectPermissionsID() const noexcept { return projectPermissionsID_; }
  [[nodiscard]] std::optional<std::int64_t> TaskPermissionsID() const noexcept { return taskPermissionsID_; }
  [[nodiscard]] std::optional<std::int64_t> ActivityPermissionsID() const noexcept { return activityPermissionsID_; }
  [[nodiscard]] std::optional<std::int64_t> DocsPermissionsID() const noexcept { return docsPermissionsID_; }

  // Copies each template through the database manager's CopyPermissions, one after another: the
  // project's own set into PermissionsID, then (when given) the tasks set through
  // ProjectTasksPID, the activity set through ProjectActivityPID and the documents set onto the
  // documents list. A missing optional id leaves its column as it is. Every call makes new
  // copies. A template that is not an active set fails with the client's not-found failure;
  // columns set before keep their values. A null project throws ArgumentNullException.
  [[nodiscard]] Platform::Task<> Apply(std::shared_ptr<Client::Tables::DbProjectMaster> project) const;

  template <typename Members>
  void JsonMembers(Members& m) {
    m("ownerRoleID", ownerRoleID_);
    m("projectPermissionsID", projectPermissionsID_);
    m("taskPermissionsID", taskPermissionsID_);
    m("activityPermissionsID", activityPermissionsID_);
    m("docsPermissionsID", docsPermissionsID_);
  }

 private:
  std::int64_t ownerRoleID_ = 0;
  std::int64_t projectPermissionsID_ = 0;
  std::optional<std::int64_t> taskPermissionsID_;
  std::optional<std::int64_t> activityPermissionsID_;
  std::optional<std::int64_t> docsPermissionsID_;
};

}  // namespace Kelvora::App::Data

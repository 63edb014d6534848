// DbProjectMaster: one row of table "pm5", a project owned by one member role and the master
// row of all project work. It owns the child lists of its budget lines, deliverables,
// documents, members, need links and photos; for each it keeps the counter of active children
// and the permission-set column that governs them, for deliverables and photos the display
// order, and the counters of the action items of all its tasks. It holds the project's own
// permission set and answers, for every row below it, which permission set governs that row.
// The columns, the tuple, the JSON form and the child lists (budget, deliverables, documents,
// members, needs, photos; built on first use) come from the generated base; this class adds the
// tasks and activity handles and the permission-set search.
//
//   auto project = DbProjectMaster::Create(client, DbStatusMasterKeys::Active);   // lists built
//   project->SetPermissionsID(permissionSetKey);     // an insert with 0 is refused
//   co_await project->ProjectMembersList()->Add(member);   // cached until the project is inserted
//   co_await client.Insert(project);                 // the project, then its children
//   project->ProjectTasksPID().SetPermissionsID(tasksSetKey);   // governs all tasks
//
// Rows are made through Create / DbRow::CreateForReading and held as std::shared_ptr; the
// project owns its lists, which hold it weakly. Not locked: setters, counter and PID writers
// run on the calling thread; the array columns and the lists lock their own contents.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <typeindex>

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/IDbMasterMembersParent.h"
#include "Kelvora.Client/IDbMembersChild.h"
#include "Kelvora.Client/Permissions.h"
#include "Kelvora.Client/Tables/DbProjectBudget.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectNeeds.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Kelvora.Client/Tables/Generated/DbProjectMasterBase.h"

namespace Kelvora::Client::Tables {

class DbProjectMaster final : public DbProjectMasterBase, public virtual IDbMasterMembersParent {
 public:
  explicit DbProjectMaster(Passkey key) : DbProjectMasterBase(key) {}

  // A new project: the status, Initialize, name, short description and e-mail empty, the
  // creation and last-change times now, then its child lists built on `client`.
  [[nodiscard]] static std::shared_ptr<DbProjectMaster> Create(KelvoraClient& client, DbStatusMasterKeys status);

  // The owner member role.
  [[nodiscard]] std::int64_t MemberRoleID() const override { return memberRoleID; }
  // The project's own permission set (never null; 0 until one is assigned).
  [[nodiscard]] std::int64_t PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::int64_t value) override { DbProjectMasterBase::SetPermissionsID(value); }

  // ProjectMembersList seen as a list of member rows (for permission evaluation); null before
  // CreateDbLists.
  [[nodiscard]] std::shared_ptr<IDbListOf<IDbMembersChild>> MembersList() const override;

  // Each read is a new handle over projectTasksPID (resp. projectActivityPID), the permission set
  // of all tasks (resp. all activity) of the project; writing through it raises the column's
  // change only when the value differs. The plain column values stay readable through the
  // base (DbProjectMasterBase::ProjectTasksPID).
  [[nodiscard]] Permissions ProjectTasksPID() const;
  [[nodiscard]] Permissions ProjectActivityPID() const;

  // The one lock of the project's action-item counters: every deliverable of the project adjusts
  // its own and the project's counters, and decides on completing or reopening, under it.
  // Re-entrant; never held across an await.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> LockActionItemCounters() const {
    return std::unique_lock(actionItemCountersLock_);
  }

  // Always this project, with pid settled: a pid other than -1 is kept; asked not from a list,
  // pid becomes permissionsID; asked from a list for a task (resp. activity row), the tasks
  // (resp. activity) handle is asked first, not from a list, so the search ends here.
  [[nodiscard]] std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool fromDbList) override;

 private:
  [[nodiscard]] std::shared_ptr<DbProjectMaster> Self() const;
  // The handle that governs every row of `initialType` under the project from the project's own
  // columns: the tasks handle for a task, the activity handle for an activity row, none for
  // any other class.
  [[nodiscard]] std::optional<Permissions> HandleFor(std::type_index initialType) const;

  mutable std::recursive_mutex actionItemCountersLock_;
};

}  // namespace Kelvora::Client::Tables

// PermissionUtils: which rights (PermissionsFlags) a viewing member role has on a permissioned
// object, and status changes that carry down through an object's child lists and into the
// permission sets that govern them.
//
//   auto rights = co_await PermissionUtils::GetPermissions(client, doc, viewer);
//   if (HasFlag(rights, PermissionsFlags::Edit)) ...
//   co_await PermissionUtils::Deactivate(client, project);   // project, everything active below, their sets
//   co_await PermissionUtils::Activate(client, task, DbStatusMasterKeys::Completed);   // task 70, set 1
//   PermissionUtils::SetPermissions(*project, *set);           // the set's key into the object
//
// The governing set is found through the object's GetPermissionsInfo chain; the viewer is then
// checked in a fixed order: owner (All, nothing read), the set's single member-role entries,
// the viewer's roles in the master's member list, the viewer's connection to the owner (its
// roles in force and relationship types), organisations, then the set's involved, connected
// and everyone flags. An object that no master governs grants nothing (None).
// Rights are evaluated on the device only; the service does not enforce them.
//
// A set whose id and flags lists differ in length, or that names a catalogue role the client
// cannot find, gives None for those entries and logs a warning through the client's logger.
//
// Every read goes through the client that the caller passes in; nothing of it is kept between
// calls, and the client must outlive each operation it was given to.
// Thread rule: any thread; the operations hold no lock, every await continues on a worker
// thread, and callers that touch UI return to the main thread themselves. The cascade changes
// sibling lists and siblings within a list concurrently.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/IDbMasterMembersParent.h"
#include "Kelvora.Client/IDbMasterParent.h"
#include "Kelvora.Client/IPermissioned.h"
#include "Kelvora.Client/Permissions.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client {

class KelvoraClient;

namespace Tables {
class DbMemberRoleMaster;
class DbPermissionsMaster;
}  // namespace Tables

class PermissionUtils final {
 public:
  // The id of the governing permission set (-1 when none was found) and the master row that
  // owns it (null when none).
  using PermissionsInfo = std::pair<std::int64_t, std::shared_ptr<IDbMasterParent>>;

  PermissionUtils() = delete;

  // The governing set and its master. A child list asks about its children's class; a child
  // that references a master of another table starts from that master's set.
  [[nodiscard]] static Platform::Task<PermissionsInfo> GetPermissionsInfo(KelvoraClient& client,
                                                                          std::shared_ptr<IPermissioned> permissioned);
  // The governing set, read with inactive sets excluded (the client's not-found error else).
  [[nodiscard]] static Platform::Task<std::shared_ptr<Tables::DbPermissionsMaster>> GetPermissionsRow(
      KelvoraClient& client, std::shared_ptr<IPermissioned> permissioned);

  // The viewer's rights on the object; None when no master governs it.
  [[nodiscard]] static Platform::Task<PermissionsFlags> GetPermissions(
      KelvoraClient& client, std::shared_ptr<IPermissioned> permissioned,
      std::shared_ptr<Tables::DbMemberRoleMaster> viewer);
  // The evaluation against set `permissionsID` of owner `ownerMRID`, with no member list.
  [[nodiscard]] static Platform::Task<PermissionsFlags> GetPermissions(
      KelvoraClient& client, std::int64_t ownerMRID, std::shared_ptr<Tables::DbMemberRoleMaster> viewer,
      std::int64_t permissionsID);
  // The evaluation itself; `master` (may be null) supplies the member list. A master whose child
  // lists were never created fails with InvalidOperationException "Cannot get permissions from a
  // master parent if its database lists have not been created yet." once the owner and the
  // set's member-role entries did not answer.
  [[nodiscard]] static Platform::Task<PermissionsFlags> GetPermissions(
      KelvoraClient& client, std::int64_t ownerMRID, std::shared_ptr<IDbMasterMembersParent> master,
      std::shared_ptr<Tables::DbMemberRoleMaster> viewer, std::int64_t permissionsID);

  // SetStatus(obj, Active, Active) / SetStatus(obj, status, Active).
  [[nodiscard]] static Platform::Task<> Activate(KelvoraClient& client, std::shared_ptr<IPermissioned> obj);
  [[nodiscard]] static Platform::Task<> Activate(KelvoraClient& client, std::shared_ptr<IPermissioned> obj,
                                                 DbStatusMasterKeys status);
  // SetStatus(obj, Inactive, Inactive) / SetStatus(obj, status, Inactive).
  [[nodiscard]] static Platform::Task<> Deactivate(KelvoraClient& client, std::shared_ptr<IPermissioned> obj);
  [[nodiscard]] static Platform::Task<> Deactivate(KelvoraClient& client, std::shared_ptr<IPermissioned> obj,
                                                   DbStatusMasterKeys status);
  // A row: its status becomes `rowStatus`, then every list of a parent row is cascaded with
  // `childStatus`. A list: each active child whose activeness differs from `childStatus`'s takes
  // `childStatus` (the others keep theirs) and its subtree is cascaded. Last, and only when the
  // object is live (a row registered with the client, a list of such a row, or anything else),
  // the object's permission set (id above 0, read whatever its status) takes `childStatus`.
  // Failures fail the task; what was changed before stays changed.
  [[nodiscard]] static Platform::Task<> SetStatus(KelvoraClient& client, std::shared_ptr<IPermissioned> obj,
                                                  DbStatusMasterKeys rowStatus, DbStatusMasterKeys childStatus);
  // A handle is cascaded through a copy of it: only the set named by its column changes.
  [[nodiscard]] static Platform::Task<> SetStatus(KelvoraClient& client, const Permissions& handle,
                                                  DbStatusMasterKeys rowStatus, DbStatusMasterKeys childStatus);

  // Stores the set's key in the object's permissions column. An object that carries no such
  // column throws ArgumentException "Unknown IPermissioned child type." for "permissioned"
  // and changes nothing; a set without a service key throws the client's key error.
  static void SetPermissions(IPermissioned& permissioned, const Tables::DbPermissionsMaster& permissions);
};

}  // namespace Kelvora::Client

/*
 * Resolves a viewer's flags on an object and pushes status changes down an object tree. A rights
 * query first finds the governing set id and its master, then evaluates them step by step, and the
 * first step that yields a value ends it. An empty optional therefore means "ask the next step",
 * while None is a final answer; mixing the two up changes who gets access. Status changes run
 * through one recursive coroutine that alternates between rows and their lists. The public methods
 * are thin entries to these two paths, and nothing is cached between calls.
 */
#include "Kelvora.Client/PermissionUtils.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/IDbReferenceChild.h"
#include "Kelvora.Client/IForcePermissioned.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/AllTables.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client {

namespace {

using Tables::DbMemberConnections;
using Tables::DbMemberRoleMaster;
using Tables::DbPermissionsMaster;
using Tables::DbRoleMaster;

// Without a logger the message is dropped; the evaluation's result doesn't depend on it.
void Warn(const std::string& message) {
  if (auto logger = KelvoraClient::Logger()) logger->Log(message);
}

// A null list reads as an empty one, so a column that was never filled simply has no entries and
// the evaluation moves on.
template <typename T>
std::vector<T> Items(const std::shared_ptr<RegistrableList<T>>& list) {
  return list ? list->Snapshot() : std::vector<T>{};
}

// One pair of parallel lists of a set, read once so the evaluation sees one state of it.
struct Entries {
  // A view, not a copy: it must point to text that outlives the entry. The constructor of
  // SetEntries passes string literals only.
  std::string_view idColumn;
  std::vector<std::int64_t> ids;
  std::vector<PermissionsFlags> flags;

  // The flags of `id`'s first entry; none when `id` has no entry. An entry past the end of the
  // flags list gives None (logged): a set that lost a flag must not grant by accident.
  [[nodiscard]] std::optional<PermissionsFlags> Find(std::int64_t id, std::int64_t setKey) const {
    // Position links the two lists, so the index found in ids is also the index into flags. With
    // ids {4, 9} and flags {1}, id 4 gives 1, id 9 gives None with a warning, and id 5 gives no
    // value. A duplicate id further back is never reached.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] != id) continue;
      if (i < flags.size()) return flags[i];
      Warn(Platform::Format("Permission set {0}: {1} has {2} entries but its flags list only {3}; {4} gets None.",
                            setKey, idColumn, ids.size(), flags.size(), id));
      return PermissionsFlags::None;
    }
    return std::nullopt;
  }
};

// The state of one evaluation: the set's four pairs and its key.
struct SetEntries {
  // Used for the log messages only; the lookups don't depend on it.
  std::int64_t key = -1;
  Entries roles;
  Entries relationships;
  Entries orgs;
  Entries memberRoles;

  // Copies all eight lists up front, with no await in between, so later changes to the row's lists
  // don't reach an evaluation that is suspended in a read.
  explicit SetEntries(const DbPermissionsMaster& set)
      : key(set.ID()),
        roles{"roleIDList", Items(set.RoleIDList()), Items(set.RoleFlagsList())},
        relationships{"relationshipIDList", Items(set.RelationshipIDList()), Items(set.RelationshipFlagsList())},
        orgs{"orgMRIDList", Items(set.OrgMRIDList()), Items(set.OrgFlagsList())},
        memberRoles{"memberRoleIDList", Items(set.MemberRoleIDList()), Items(set.MemberRoleFlagsList())} {}
};

// The combined flags of `roleIDs`: the set's entries of those roles first (all of them), then
// the catalogue defaults of the roles the set has no entry for, read one at a time while the
// flags are short of All. None of the roles answering gives no value (not None). A role the
// catalogue lacks (or holds inactive) counts as None and is logged.
Platform::Task<std::optional<PermissionsFlags>> GetRolePermissions(KelvoraClient& client, const SetEntries& set,
                                                                   std::vector<std::int64_t> roleIDs) {
  // No roles means no answer rather than None, so that the caller goes on to its next step.
  if (roleIDs.empty()) co_return std::nullopt;
  std::optional<PermissionsFlags> value;
  std::vector<std::int64_t> needed;
  // Flags add up across roles, so no early exit here: each listed role with an entry contributes.
  // With entries 1 for role 5 and 4 for role 7, the value is 5. An entry of None still makes the
  // value non-empty.
  for (const std::int64_t roleID : roleIDs) {
    if (auto flags = set.roles.Find(roleID, set.key)) {
      value = value.value_or(PermissionsFlags::None) | *flags;
    } else {
      needed.push_back(roleID);
    }
  }
  for (const std::int64_t roleID : needed) {
    // No further role can add anything to All, so the remaining catalogue reads are skipped, and
    // with them any warning about those roles. An empty value compares unequal to All and lets the
    // loop go on.
    if (value == PermissionsFlags::All) break;
    std::shared_ptr<DbRoleMaster> role;
    bool missing = false;
    try {
      role = co_await Utilities::ReleaseContext(client.GetRow<DbRoleMaster>(roleID, true));
    } catch (const Platform::KeyNotFoundException&) {
      // A thrown not-found and a null row are the same case; the flag brings both to the one
      // branch below. Other exceptions pass on to the caller.
      missing = true;
    }
    if (missing || !role) {
      Warn(Platform::Format("Permission set {0} names role {1}, which the role catalogue does not hold; it gets None.",
                            set.key, roleID));
      // Turns an empty value into None and leaves collected flags as they are. If the sole role is
      // missing, the result is thus None, which ends the evaluation.
      value = value.value_or(PermissionsFlags::None);
      continue;
    }
    // A role that exists but has no default flags adds nothing, not even None. If no other role
    // answers either, the value stays empty and the caller moves on.
    if (auto defaults = role->DefaultPermissionsFlags()) value = value.value_or(PermissionsFlags::None) | *defaults;
  }
  co_return value;
}

// The steps run from the most specific match to the most general, and their order is the rule
// itself: moving one changes results. The shared pointers are taken by value so the coroutine
// keeps the objects alive across its awaits; the client is a plain reference and isn't kept alive.
Platform::Task<PermissionsFlags> Evaluate(KelvoraClient& client, std::int64_t ownerMRID,
                                          std::shared_ptr<IDbMasterMembersParent> master,
                                          std::shared_ptr<DbMemberRoleMaster> viewer, std::int64_t permissionsID) {
  if (!viewer) throw Platform::ArgumentNullException("viewer");
  const std::int64_t viewerID = viewer->MemberRoleID();
  // Owner: nothing is read.
  if (viewerID == ownerMRID) co_return PermissionsFlags::All;

  const auto setRow = co_await Utilities::ReleaseContext(client.GetRow<DbPermissionsMaster>(permissionsID, true));
  if (!setRow) {
    throw Platform::KeyNotFoundException(
        Platform::Format("A {0} with the given {1} was not found.", "DbPermissionsMaster", "pKey"));
  }
  const SetEntries set(*setRow);

  // Listed member role, whatever its flags are.
  if (auto flags = set.memberRoles.Find(viewerID, set.key)) co_return *flags;

  // Project roles of the viewer's active membership.
  std::shared_ptr<IDbMembersChild> involved;
  // Records that a master was given, not that the viewer is in its list. It switches off the
  // connection's roles below, even when the member list is null or empty.
  const bool hasMembers = master != nullptr;
  if (master) {
    if (!master->DbListsCreated()) {
      throw Platform::InvalidOperationException(
          "Cannot get permissions from a master parent if its database lists have not been created yet.");
    }
    if (auto members = master->MembersList()) {
      const auto active = co_await Utilities::ReleaseContext(members->GetActive());
      for (const auto& child : active) {
        auto member = std::dynamic_pointer_cast<IDbMembersChild>(child);
        // The first active membership of the viewer decides; a second one with other roles isn't
        // looked at.
        if (member && member->MemberRoleID() == viewerID) {
          involved = std::move(member);
          break;
        }
      }
    }
    // A membership whose roles give no value isn't lost: involved stays set and brings in the
    // set's involved flags at the end.
    if (involved) {
      auto flags = co_await Utilities::ReleaseContext(GetRolePermissions(client, set, Items(involved->RoleIDList())));
      if (flags) co_return *flags;
    }
  }

  // Connection to the owner.
  const auto connections = viewer->MemberConnectionsList();
  std::shared_ptr<DbMemberConnections> toOwner;
  if (connections) {
    const auto matches = co_await Utilities::ReleaseContext(connections->GetActive(
        [ownerMRID](const DbMemberConnections& connection) { return connection.ToMemberRoleID() == ownerMRID; }));
    // Of several active connections to the owner, the first one is used for its roles, its
    // relationship types and the connected flags.
    if (!matches.empty()) toOwner = matches.front();
  }
  if (toOwner) {
    if (!hasMembers) {
      // Only the roles whose parallel status is in force; a revoked or status-less role grants nothing.
      auto flags = co_await Utilities::ReleaseContext(GetRolePermissions(client, set, toOwner->RolesInForce()));
      if (flags) co_return *flags;
    }
    // The connection's own order decides among several listed types.
    for (const std::int64_t type : Items(toOwner->RelationshipTypeList())) {
      if (auto flags = set.relationships.Find(type, set.key)) co_return *flags;
    }
  }

  // Organisation, then organisation through a connection (the viewer's connection order).
  if (auto flags = set.orgs.Find(viewerID, set.key)) co_return *flags;
  // Any active connection of the viewer counts here, not only the one to the owner; the first
  // whose target has an organisation entry decides.
  if (connections) {
    const auto active = co_await Utilities::ReleaseContext(connections->TypedGetActive());
    for (const auto& connection : active) {
      if (auto flags = set.orgs.Find(connection->ToMemberRoleID(), set.key)) co_return *flags;
    }
  }

  // Involved flags that are unset fall through: a member who is also connected gets the connected
  // flags, or the everyone flags if those are unset too.
  if (involved && setRow->InvolvedFlags()) co_return *setRow->InvolvedFlags();
  if (toOwner) co_return setRow->ConnectedFlags().value_or(setRow->EveryoneFlags());
  co_return setRow->EveryoneFlags();
}

// The child class of a DbList of a table class; none for any other object.
std::optional<std::type_index> ListChildType(const IPermissioned& object) {
  // The dynamic type of the object, matched exactly below; a class derived from a DbList isn't
  // recognised.
  const std::type_index actual = typeid(object);
  std::optional<std::type_index> found;
  // Tests each table type in turn through a fold expression. The pointer argument only carries the
  // type list for deduction and is never dereferenced. The constexpr test keeps DbList from being
  // named for table types that can't be its child.
  [&]<typename... T>(Tables::TableTypeList<T...>*) {
    (
        [&] {
          if constexpr (DbListChild<T>) {
            if (!found && actual == std::type_index(typeid(DbList<T>))) found = std::type_index(typeid(T));
          }
        }(),
        ...);
  }(static_cast<Tables::AllTableTypes*>(nullptr));
  return found;
}

Platform::Task<PermissionUtils::PermissionsInfo> FindPermissionsInfo(KelvoraClient& client,
                                                                     std::shared_ptr<IPermissioned> permissioned) {
  if (!permissioned) throw Platform::ArgumentNullException("permissioned");
  std::int64_t pid = -1;
  bool fromDbList = false;
  // The type the search starts from: the object's own, unless a child list replaces it with the
  // class of its children.
  std::type_index initialType = typeid(*permissioned);
  if (dynamic_cast<IOptionallyPermissioned*>(permissioned.get())) {
    if (auto childType = ListChildType(*permissioned)) {
      fromDbList = true;
      initialType = *childType;
    }
  } else if (auto reference = std::dynamic_pointer_cast<IDbReferenceChild>(permissioned)) {
    // Reached only by objects that aren't optionally permissioned. A reference that resolves to
    // null leaves pid at -1.
    auto referenced = co_await Utilities::ReleaseContext(client.GetReference(reference));
    if (referenced) pid = referenced->PermissionsID();
  }
  // Kept as a statement of its own, so pid is read for the result only after this call has
  // finished.
  auto master = permissioned->GetPermissionsInfo(initialType, pid, fromDbList);
  co_return PermissionUtils::PermissionsInfo{pid, std::move(master)};
}

// The permissions column of an object, if it has one.
std::optional<std::int64_t> PermissionsIDOf(IPermissioned& object) {
  // An object with neither interface, or with an empty optional column, gives no value, and the
  // cascade then leaves permission sets alone.
  if (auto* forced = dynamic_cast<IForcePermissioned*>(&object)) return forced->PermissionsID();
  if (auto* optional = dynamic_cast<IOptionallyPermissioned*>(&object)) return optional->PermissionsID();
  return std::nullopt;
}

// For a list, rowStatus goes unused; its children's statuses derive from childStatus. The object
// is held by value because sibling cascades overlap and each must keep its own target alive.
Platform::Task<> Cascade(KelvoraClient& client, std::shared_ptr<IPermissioned> obj, DbStatusMasterKeys rowStatus,
                         DbStatusMasterKeys childStatus) {
  if (!obj) throw Platform::ArgumentNullException("obj");
  // Stays true for objects that are neither row nor list, such as a Permissions handle, so that
  // their set is still updated.
  bool live = true;
  if (auto* row = dynamic_cast<DbRow*>(obj.get())) {
    live = row->FireEvents();  // read before the change
    // The row changes before its lists are visited and regardless of live, which guards only the
    // permission set at the end.
    row->SetStatus(rowStatus);
    if (auto* parent = dynamic_cast<IDbParent*>(obj.get())) {
      std::vector<Platform::Task<>> lists;
      for (const auto& list : parent->GetDbLists()) {
        if (list) lists.push_back(Cascade(client, list, childStatus, childStatus));
      }
      if (!lists.empty()) co_await Utilities::ReleaseContext(Platform::WhenAll(std::move(lists)));
    }
  } else if (auto list = std::dynamic_pointer_cast<IDbList>(obj)) {
    const auto parent = list->Parent();
    // A list has no registration of its own, so it follows its parent; without a parent it isn't
    // live.
    live = parent && parent->AsRow().FireEvents();
    const auto children = co_await Utilities::ReleaseContext(list->GetActive());
    std::vector<Platform::Task<>> changes;
    for (const auto& child : children) {
      if (!child) continue;
      // When deactivating, an active child differs from Inactive and takes it. When activating, an
      // active child already matches, so its present status is passed down and set again, while
      // its subtree is still visited.
      const DbRow& row = child->AsRow();
      // A child whose activeness already matches keeps its own status (a completed task stays completed).
      const DbStatusMasterKeys status = row.IsActive() != IsActiveStatus(childStatus) ? childStatus : row.Status();
      changes.push_back(Cascade(client, child, status, childStatus));
    }
    if (!changes.empty()) co_await Utilities::ReleaseContext(Platform::WhenAll(std::move(changes)));
  }
  if (!live) co_return;
  const auto id = PermissionsIDOf(*obj);
  // Ids of 0 or below, including the -1 that stands for no set, are never looked up.
  if (!id || *id <= 0) co_return;
  // The false lets inactive sets be found; otherwise an activation couldn't bring back a set that
  // an earlier deactivation had switched off.
  const auto set = co_await Utilities::ReleaseContext(client.GetRow<DbPermissionsMaster>(*id, false));
  if (set) set->SetStatus(childStatus);
}

}  // namespace

Platform::Task<PermissionUtils::PermissionsInfo> PermissionUtils::GetPermissionsInfo(
    KelvoraClient& client, std::shared_ptr<IPermissioned> permissioned) {
  return FindPermissionsInfo(client, std::move(permissioned));
}

Platform::Task<std::shared_ptr<Tables::DbPermissionsMaster>> PermissionUtils::GetPermissionsRow(
    KelvoraClient& client, std::shared_ptr<IPermissioned> permissioned) {
  const auto info = co_await Utilities::ReleaseContext(FindPermissionsInfo(client, std::move(permissioned)));
  co_return co_await Utilities::ReleaseContext(client.GetRow<DbPermissionsMaster>(info.first, true));
}

Platform::Task<PermissionsFlags> PermissionUtils::GetPermissions(KelvoraClient& client,
                                                                 std::shared_ptr<IPermissioned> permissioned,
                                                                 std::shared_ptr<Tables::DbMemberRoleMaster> viewer) {
  // Checked before the search, so a missing viewer fails without any read and even when no master
  // governs the object.
  if (!viewer) throw Platform::ArgumentNullException("viewer");
  const auto info = co_await Utilities::ReleaseContext(FindPermissionsInfo(client, std::move(permissioned)));
  // Nothing governs the object, so nothing is granted.
  if (!info.second) co_return PermissionsFlags::None;
  // Null when the master keeps no members. The evaluation then treats the object as having no
  // member list and lets the connection's roles count.
  auto master = std::dynamic_pointer_cast<IDbMasterMembersParent>(info.second);
  co_return co_await Utilities::ReleaseContext(
      Evaluate(client, info.second->MemberRoleID(), std::move(master), std::move(viewer), info.first));
}

Platform::Task<PermissionsFlags> PermissionUtils::GetPermissions(KelvoraClient& client, std::int64_t ownerMRID,
                                                                 std::shared_ptr<Tables::DbMemberRoleMaster> viewer,
                                                                 std::int64_t permissionsID) {
  // The null master also means that the roles of the viewer's connection to the owner are
  // considered.
  return Evaluate(client, ownerMRID, nullptr, std::move(viewer), permissionsID);
}

Platform::Task<PermissionsFlags> PermissionUtils::GetPermissions(KelvoraClient& client, std::int64_t ownerMRID,
                                                                 std::shared_ptr<IDbMasterMembersParent> master,
                                                                 std::shared_ptr<Tables::DbMemberRoleMaster> viewer,
                                                                 std::int64_t permissionsID) {
  return Evaluate(client, ownerMRID, std::move(master), std::move(viewer), permissionsID);
}

Platform::Task<> PermissionUtils::Activate(KelvoraClient& client, std::shared_ptr<IPermissioned> obj) {
  return Cascade(client, std::move(obj), DbStatusMasterKeys::Active, DbStatusMasterKeys::Active);
}

Platform::Task<> PermissionUtils::Activate(KelvoraClient& client, std::shared_ptr<IPermissioned> obj,
                                           DbStatusMasterKeys status) {
  // The given status reaches only a row passed in directly; its lists and its permission set work
  // with Active.
  return Cascade(client, std::move(obj), status, DbStatusMasterKeys::Active);
}

Platform::Task<> PermissionUtils::Deactivate(KelvoraClient& client, std::shared_ptr<IPermissioned> obj) {
  return Cascade(client, std::move(obj), DbStatusMasterKeys::Inactive, DbStatusMasterKeys::Inactive);
}

Platform::Task<> PermissionUtils::Deactivate(KelvoraClient& client, std::shared_ptr<IPermissioned> obj,
                                             DbStatusMasterKeys status) {
  return Cascade(client, std::move(obj), status, DbStatusMasterKeys::Inactive);
}

Platform::Task<> PermissionUtils::SetStatus(KelvoraClient& client, std::shared_ptr<IPermissioned> obj,
                                            DbStatusMasterKeys rowStatus, DbStatusMasterKeys childStatus) {
  return Cascade(client, std::move(obj), rowStatus, childStatus);
}

Platform::Task<> PermissionUtils::SetStatus(KelvoraClient& client, const Permissions& handle,
                                            DbStatusMasterKeys rowStatus, DbStatusMasterKeys childStatus) {
  // Copied before the call returns, so the caller's handle needn't outlive the task.
  return Cascade(client, std::make_shared<Permissions>(handle), rowStatus, childStatus);
}

void PermissionUtils::SetPermissions(IPermissioned& permissioned, const Tables::DbPermissionsMaster& permissions) {
  // Tests the interfaces in the same order as PermissionsIDOf, so the column written here is the
  // one the cascade later reads.
  if (auto* forced = dynamic_cast<IForcePermissioned*>(&permissioned)) {
    forced->SetPermissionsID(permissions.RowID());
    return;
  }
  if (auto* optional = dynamic_cast<IOptionallyPermissioned*>(&permissioned)) {
    optional->SetPermissionsID(std::optional<std::int64_t>(permissions.RowID()));
    return;
  }
  throw Platform::ArgumentException(Platform::Format("Unknown {0} child type.", "IPermissioned"), "permissioned");
}

}  // namespace Kelvora::Client

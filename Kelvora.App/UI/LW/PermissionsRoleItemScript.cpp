/*
 * Loads the roles a project names and offers each as a toggle row, next to a fixed row for any
 * member. The project overload fetches the roles together, drops those not found and passes the
 * rest to the base class; the row overload then wires one row. Rows and the any-member toggle
 * share one selection, kept on the list the screen initialised. Both handlers store the choice
 * before they run the refresh, so the refresh reads the new role.
 */
#include "Kelvora.App/UI/LW/PermissionsRoleItemScript.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbRoleMaster;

namespace {

// The active catalogue role of id, or null when the catalogue has none.
Platform::Task<std::shared_ptr<DbRoleMaster>> ListedRole(std::shared_ptr<Client::KelvoraClient> client,
                                                         std::int64_t id) {
  // Only a missing key turns into null. Other exceptions pass through to the caller, so a failed
  // connection is not mistaken for a retired role.
  try {
    co_return co_await client->GetRow<DbRoleMaster>(id, true);
  } catch (const Platform::KeyNotFoundException&) {
  }
  co_return nullptr;
}

}  // namespace

Platform::Task<> PermissionsRoleItemScript::Initialize(ParentPtr project, FieldPtr infoField,
                                                       RefreshAction refreshDisplay) {
  if (!refreshDisplay) throw Platform::ArgumentNullException("refreshDisplay");
  if (!project) throw Platform::ArgumentNullException("project");
  // The shared pointer keeps this component's memory valid while the coroutine is suspended. Its
  // scene object can still be destroyed meanwhile, hence the Exists() check after each await.
  const auto self = std::static_pointer_cast<PermissionsRoleItemScript>(shared_from_this());
  const auto client = AppManager::Database()->Client();
  // The snapshot fixes the ids for the whole build, so loaded[i] answers ids[i] below. With ids 4,
  // 9, 12 and no role 9, the loop keeps roles 4 and 12 in that order.
  const auto ids = project->RoleIDList()->Snapshot();
  // All loads start together; the answers come in the order of the project's list.
  auto loaded = co_await Extensions::Select(ids, [&](std::int64_t id) { return ListedRole(client, id); });
  if (!self->Exists()) co_return;
  std::vector<RolePtr> roles;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (loaded[i]) {
      roles.push_back(std::move(loaded[i]));
    } else {
      // One retired or deleted role does not take the whole picker with it.
      Platform::Log::Warning(Platform::Format(
          "The role {0} of project {1} is missing or inactive in the role catalogue; it is left out of the role list.",
          ids[i], project->RowID()));
    }
  }
  // refreshDisplay is passed as a copy because the any-member listener below still needs it.
  co_await ProjectItemScript::Initialize(std::move(project), std::move(infoField), refreshDisplay, std::move(roles));
  if (!self->Exists() || !anyMembersRow) co_return;
  // One listener however often the list is built.
  const Platform::ObjectHandle<PermissionsRoleItemScript> list = self;
  anyMembersToken_ = anyMembersRow->OnValueChanged().Subscribe([list, refreshDisplay](bool on) {
    const auto alive = list.Get();
    // Moving between exclusive toggles raises an off event and an on event; acting on both would
    // run the refresh twice.
    if (!on || !alive) return;
    alive->SetSelectedRole(nullptr);
    refreshDisplay();
  });
}

Platform::Task<> PermissionsRoleItemScript::Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) {
  if (nameText) nameText->SetText(Item() ? Item()->Name().value_or("") : "");
  const auto toggle = GetComponent<Platform::Toggle>();
  if (!toggle) co_return;
  const Platform::ObjectHandle<PermissionsRoleItemScript> list = baseRow;
  // The role is captured by value, so the handler stays tied to this row's role, and the choice
  // goes to the list because screens read it there.
  toggleToken_ = toggle->OnValueChanged().Subscribe([list, role = Item(), refreshDisplay](bool on) {
    const auto alive = list.Get();
    if (!on || !alive) return;
    alive->SetSelectedRole(role);
    refreshDisplay();
  });
}

bool PermissionsRoleItemScript::SelectAnyMembersRow() {
  // False also covers a list without an any-member row. In both cases no handler runs, so the
  // caller has to refresh.
  if (!anyMembersRow || anyMembersRow->IsOn()) return false;
  anyMembersRow->SetIsOn(true);
  return true;
}

}  // namespace Kelvora::App::UI::LW

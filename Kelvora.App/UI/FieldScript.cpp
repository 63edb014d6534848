/*
 * Looks up the field row that belongs to a UI object and uses it to show or hide that object and
 * to open a help popup. Enabling the component and asking for help both go through GetField, so
 * they share the task kept in fieldTask_. Visibility is decided again on each enabling, against
 * the member data of that moment, while the row itself is not fetched again.
 */
#include "Kelvora.App/UI/FieldScript.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbHelpMaster.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI {

FieldScript::FieldTask FieldScript::GetField() {
  if (!fieldTask_) fieldTask_ = LoadField();
  return *fieldTask_;
}

FieldScript::FieldTask FieldScript::LoadField() {
  // An ownerless component looks up an empty name instead of failing here.
  const auto owner = Owner();
  return AppManager::Database()->GetField(AppManager::Screens()->CurrentScreen(),
                                          TovixTools::Utils::CamelSpace(owner ? owner->Name() : std::string()));
}

void FieldScript::OnEnable() {
  // Without a database manager (start-up stopped before the managers) there is no row to ask.
  if (AppManager::HasDatabase()) Platform::Forget(UpdateVisibility());
}

void FieldScript::ShowHelp() { Platform::Forget(ShowHelpAsync()); }

// Handles to the script and its object are taken before the first wait, because either may be
// destroyed while the row loads; both are resolved again afterwards.
Platform::Task<> FieldScript::UpdateVisibility() {
  const Platform::ObjectHandle<FieldScript> self(std::static_pointer_cast<FieldScript>(shared_from_this()));
  const Platform::ObjectHandle<Platform::GameObject> owner(Owner());
  const auto field = co_await GetField();
  const auto object = owner.Get();
  // A script removed meanwhile (a display field drops it) decides nothing.
  const auto script = self.Get();
  if (!object || !field || !script || script->IsDestroyRequested()) co_return;
  const auto members = AppManager::Members();
  // A row without a list counts as an empty list, so it falls through to the organisation flag.
  const auto types =
      field->MembershipTypeList() ? field->MembershipTypeList()->Snapshot() : std::vector<std::int32_t>{};
  if (!types.empty()) {
    bool shown = false;
    // Signed out, shown stays false, so a listed field is hidden from visitors.
    if (members->SignedIn()) {
      const auto type = members->CurrentData()->MembershipType();
      shown = std::find(types.begin(), types.end(), type) != types.end();
    }
    object->SetActive(shown);
  } else if (const auto orgOnly = field->IsOrgOnly()) {
    // Nobody to compare with: the object stays as it is.
    if (!members->SignedIn()) co_return;
    // The object shows when flag and member kind agree: for a person, flag true gives true ==
    // false and hides it, flag false gives false == false and shows it.
    object->SetActive(*orgOnly == Extensions::GetMembership(*members->CurrentData())->IsOrg());
  }
}

Platform::Task<> FieldScript::ShowHelpAsync() {
  // After this wait only the local row and the managers are used, so the popup does not depend on
  // the component still being there.
  const auto field = co_await GetField();
  const auto help =
      co_await AppManager::Database()->Client()->GetRow<Client::Tables::DbHelpMaster>(field->HelpCode(), true);
  AppManager::Popups()->Show<Popups::DescPopupScript>()->Initialize(
      field->Name().value_or(""), Platform::Format("FieldID: {0}, HelpID: {1}", field->ID(), field->HelpCode()), help,
      Popups::EditRights::Admin);
}

}  // namespace Kelvora::App::UI

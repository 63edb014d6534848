/*
 * Prepares a role that exists only in memory, lets the form edit it, and inserts it on confirm.
 * Loading either takes back the role handed over as argument 0 or creates one and copies the
 * signed-in role's values into it through the fields. After that the fields point at the new role,
 * and the return data hands the same object back when the user returns. OnConfirm inserts that
 * role, raises the account's count and signs in with it, in that order.
 */
#include "Kelvora.App.Screens/NewRoleScreenScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::Screens {

using Client::Tables::DbMemberRoleMaster;

Platform::Task<> NewRoleScreenScript::OnScreenLoaded(const Data::Args& data) {
  // Each wait below can outlast the screen, so this handle is tested after every one before a
  // member is used again.
  const Platform::ObjectHandle<NewRoleScreenScript> self(
      std::static_pointer_cast<NewRoleScreenScript>(shared_from_this()));
  const auto members = AppManager::Members();
  const auto account = members->CurrentData();
  const auto current = members->Current();
  // The new role is not on the server: a field marked for every role would write the copied
  // values into the member's other roles, which are.
  for (const auto& field : fields) field->storeToAllRoles = false;

  RolePtr handedBack;
  if (Extensions::TryExtract(data, handedBack, 0) && handedBack) {
    newRole = std::move(handedBack);
    auto populating = PopulateFields(account, newRole);
    co_await std::move(populating);
    if (!self) co_return;
  } else {
    const auto client = AppManager::Database()->Client();
    // For example, member number 1234 with a RoleQuantity of 2 gives the id 123402. The id depends
    // on the count, which is why OnConfirm raises it only once the role is inserted.
    newRole = DbMemberRoleMaster::Create(*client, DbMemberRoleMaster::CreateID(account->RowID(), account->RoleQuantity()),
                                         Client::DbStatusMasterKeys::Active);
    // The form has no field for the organisation name, so it is carried over by hand.
    newRole->SetOrgName(current->OrgName());
    FieldList copied;
    for (const auto& field : fields) {
      if (std::find(dontCopyFields.begin(), dontCopyFields.end(), field) == dontCopyFields.end()) copied.push_back(field);
    }
    auto populating = MemInfoBaseScript::PopulateFields(copied, account, current);
    co_await std::move(populating);
    if (!self) co_return;
    auto arrived = FieldRowsArrived();
    co_await std::move(arrived);
    if (!self) co_return;
    // A copy, because the loop waits between fields and must not depend on the member list staying
    // unchanged meanwhile.
    const FieldList all = fields;
    for (const auto& field : all) {
      if (!field->Owner()->ActiveInHierarchy()) continue;
      // The field still points at the signed-in role after the prefill. It must be moved to the
      // new role before validation and Store, or the value would be judged for and written to the
      // wrong role.
      field->SetMember(account, newRole);
      auto validating = field->Field()->UpdateValidity();
      const bool valid = co_await std::move(validating);
      if (!self) co_return;
      if (!valid) continue;
      auto storing = field->Store();
      co_await std::move(storing);
      if (!self) co_return;
    }
    // Fields hidden now get the new role too, so nothing they do later reaches the signed-in one.
    for (const auto& field : all) {
      if (field->Role() != newRole) field->SetMember(account, newRole);
    }
  }
  // Applies to a fresh and a handed-back role alike. An account without a known membership counts
  // as a person and keeps the fields.
  const auto membership = Extensions::GetMembership(*account);
  if (membership && membership->IsOrg()) {
    for (const auto& object : nonOrgOnlyFields) {
      if (object) object->SetActive(false);
    }
  }
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData([role = newRole]() -> Data::Arg { return role; });
  Initialize();
}

Platform::Task<> NewRoleScreenScript::OnConfirm() {
  const auto members = AppManager::Members();
  const auto account = members->CurrentData();
  const auto role = newRole;
  auto inserting = members->InsertRole(role);
  co_await std::move(inserting);
  account->SetRoleQuantity(account->RoleQuantity() + 1);
  auto signingIn = members->SignIn(account, role, true);
  co_await std::move(signingIn);
}

}  // namespace Kelvora::App::Screens

/*
 * Composes a new role row from the form's controls. Initialize creates the row, fills in the
 * starting values and subscribes to the controls, so that edits are written straight into the row
 * and validity changes reach the add button through UpdateValidity. Add tests the name again,
 * passes the row to the project manager and then runs the caller's action. Handlers and resumed
 * coroutines reach the form through an object handle and do nothing once it is gone.
 */
#include "Kelvora.App/UI/Popups/PickNewRoleScript.h"

#include <utility>

#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::Popups {

using Client::Tables::DbRoleMaster;
using Client::Tables::DbSphereMaster;

namespace {

// A control that is not wired counts as valid, so its absence does not block the add button.
bool Valid(const std::shared_ptr<KVInputField>& field) { return !field || field->IsValid(); }

}  // namespace

// Asks for the name category by category and stops at the first hit: with categories 1 and 3
// chosen, a match in 3 alone makes it taken. Without a row or any chosen category the name counts
// as free.
bool PickNewRoleScript::NameIsFree(const std::string& text) const {
  if (!createdRole_ || !createdRole_->CategoryList()) return true;
  const auto projects = AppManager::Projects();
  const std::string name = Utilities::ToLower(text);
  for (const std::int32_t category : createdRole_->CategoryList()->Snapshot())
    if (projects->CheckRoleExists(name, static_cast<Category>(category))) return false;
  return true;
}

// The text fields and the category drop-down are connected before the first wait. The sphere
// selection and the add button's handler follow only after the sphere options have been added.
Platform::Task<> PickNewRoleScript::Initialize(std::string roleName, Category category,
                                               std::vector<std::int64_t> startSphereIDs, std::function<void()> onAdd) {
  const Platform::ObjectHandle<PickNewRoleScript> self(std::static_pointer_cast<PickNewRoleScript>(shared_from_this()));
  onAdd_ = std::move(onAdd);
  createdRole_ = Client::DbRow::Create<DbRoleMaster>(Client::DbStatusMasterKeys::Active);
  createdRole_->SetName(roleName);
  createdRole_->CategoryList()->SetItems({static_cast<std::int32_t>(category)});
  createdRole_->SphereList()->SetItems(startSphereIDs);
  tokens_->clear();

  const auto validity = [self](bool valid) {
    if (const auto form = self.Get()) form->UpdateValidity(valid);
  };
  // Connects one text field: gates says whether its validity also drives the add button, write
  // stores its text in the row. The helper itself may capture by reference because it is called
  // only inside Initialize; the handlers it subscribes outlive the call and so copy self and
  // write.
  const auto onChange = [&](const std::shared_ptr<KVInputField>& field, bool gates, auto write) {
    if (!field) return;
    if (gates) tokens_->push_back(field->OnValidityChanged().Subscribe(validity));
    tokens_->push_back(field->OnChangedPostVal().Subscribe([self, write](const std::string& text) {
      if (const auto form = self.Get()) write(*form->createdRole_, text);
    }));
  };
  if (nameField) {
    nameField->SetText(roleName);
    onChange(nameField, true, [](DbRoleMaster& role, const std::string& text) { role.SetName(text); });
    // A handle, because the field's own event stores this handler, and a shared pointer would make
    // the field keep itself alive.
    const Platform::ObjectHandle<KVInputField> name(nameField);
    tokens_->push_back(nameField->OnEndEdit().Subscribe([name](const std::string&) {
      if (const auto field = name.Get()) Platform::Forget(field->UpdateValidity());
    }));
    // The test reads the chosen categories each time it runs, so it judges the name against the
    // current selection and not the starting one. After the form is gone it passes.
    nameField->AddAlertedManualValidityTest(
        [self](const std::string& text) {
          const auto form = self.Get();
          return !form || form->NameIsFree(text);
        },
        KVInputField::DbKey::InvalidAlert);
  }
  onChange(qualificationsField, true, [](DbRoleMaster& role, const std::string& text) { role.SetQualifications(text); });
  onChange(shortDescField, true, [](DbRoleMaster& role, const std::string& text) { role.SetShortDesc(text); });
  onChange(longDescField, false, [](DbRoleMaster& role, const std::string& text) { role.SetLongDesc(text); });

  if (categoryDropdown) {
    categoryDropdown->SetOptions(AppManager::Database()->RelRepCategories());
    categoryDropdown->ForceSelectPKey(static_cast<std::int32_t>(category));
    // Replaces the row's whole category list with the current selection: unticking 3 out of 1 and
    // 3 leaves 1 alone.
    tokens_->push_back(categoryDropdown->OnValueChanged().Subscribe([self](int) {
      const auto form = self.Get();
      if (!form) return;
      form->createdRole_->CategoryList()->SetItems(form->categoryDropdown->GetSelected());
      form->UpdateValidity(form->categoryDropdown->IsValid());
    }));
  }

  if (!sphereDropdown) co_return;
  std::vector<std::shared_ptr<DbSphereMaster>> spheres;
  const auto sphereManager = AppManager::Spheres();
  // Flattens two levels into one list with each primary sphere directly before its children: A
  // with children a1 and a2, then B, gives A, a1, a2, B.
  for (const auto& primary : sphereManager->PrimarySpheres()) {
    spheres.push_back(primary);
    for (auto& child : sphereManager->GetChildSpheres(primary->RowID())) spheres.push_back(std::move(child));
  }
  auto loading = sphereDropdown->SetOptionsDelayed(std::move(spheres));
  co_await std::move(loading);

  // The popup may have been closed while the options were added.
  const auto form = self.Get();
  if (!form || !form->sphereDropdown || !form->sphereDropdown->Exists()) co_return;
  // The starting spheres are ticked before the handler is subscribed. With 12 and 40 to tick, a
  // change event after the first would otherwise write a list holding only 12 into the row.
  for (const auto sphereID : form->createdRole_->SphereList()->Snapshot()) form->sphereDropdown->SelectPKey(sphereID);
  form->tokens_->push_back(form->sphereDropdown->OnValueChanged().Subscribe([self](int) {
    if (const auto shown = self.Get()) shown->createdRole_->SphereList()->SetItems(shown->sphereDropdown->GetSelected());
  }));
  if (form->addButton) {
    form->tokens_->push_back(form->addButton->OnClick().Subscribe([self] {
      if (const auto shown = self.Get()) Platform::Forget(shown->Add());
    }));
  }
  form->UpdateValidity(true);
}

// The argument can only veto: with true, every gating control must still pass, so one field
// turning valid does not enable the button while another is invalid.
void PickNewRoleScript::UpdateValidity(bool valid) {
  if (!addButton) return;
  addButton->SetInteractable(valid && Valid(nameField) && Valid(qualificationsField) && Valid(shortDescField) &&
                             (!categoryDropdown || categoryDropdown->IsValid()));
}

// Ignores the result of the name test and goes by the button's state instead, relying on the
// validity handler to have updated it by then.
Platform::Task<> PickNewRoleScript::Add() {
  const Platform::ObjectHandle<PickNewRoleScript> self(std::static_pointer_cast<PickNewRoleScript>(shared_from_this()));
  if (nameField) {
    auto validating = nameField->UpdateValidity();
    (void)co_await std::move(validating);
  }
  // Copied out of the form so that nothing after the wait for AddRole needs it. If AddRole throws,
  // onAdd does not run.
  std::shared_ptr<DbRoleMaster> role;
  std::function<void()> onAdd;
  {
    const auto form = self.Get();
    if (!form || !form->addButton || !form->addButton->IsInteractable()) co_return;
    role = form->createdRole_;
    onAdd = form->onAdd_;
  }
  auto adding = AppManager::Projects()->AddRole(role);
  co_await std::move(adding);
  if (onAdd) onAdd();
}

}  // namespace Kelvora::App::UI::Popups

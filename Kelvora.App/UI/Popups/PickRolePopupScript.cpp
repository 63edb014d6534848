/*
 * Offers two views in one popup, a list of existing roles and a form for a new one, and keeps the
 * one role chosen. Initialize waits for the title row, copies the entry template once per role
 * found and then starts preparing the form without awaiting it, so the list does not wait for the
 * form. List entries and the form's add action both end in Pick. The handlers hold handles or weak
 * pointers, so they do nothing once their target is gone.
 */
#include "Kelvora.App/UI/Popups/PickRolePopupScript.h"

#include <utility>

#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/RoleDescPopupScript.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::Popups {

using Client::Tables::DbRoleMaster;

namespace {

void SetActive(const std::shared_ptr<Platform::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}
// Switches the object that owns the component, not the component alone. For a GameObject pointer
// both overloads match equally well, and the compiler then prefers the plain function above.
template <typename T>
void SetActive(const std::shared_ptr<T>& component, bool active) {
  if (component)
    if (const auto owner = component->Owner()) owner->SetActive(active);
}

void ShowDescription(const std::shared_ptr<DbRoleMaster>& role) {
  (void)AppManager::Popups()->Show<RoleDescPopupScript>()->Initialize(role);
}

}  // namespace

Platform::Task<> PickRolePopupScript::Initialize(std::string roleName, Category category,
                                                 std::vector<std::int64_t> startSphereIDs) {
  const Platform::ObjectHandle<PickRolePopupScript> self(
      std::static_pointer_cast<PickRolePopupScript>(shared_from_this()));
  std::shared_ptr<Client::Tables::DbFieldMaster> field;
  if (windowFieldScript) {
    auto loading = windowFieldScript->GetField();
    field = co_await std::move(loading);
  }
  // No wait follows this check, so one test covers the rest of the method.
  const auto popup = self.Get();
  if (!popup) co_return;
  popup->windowField_ = field;
  popup->PopupScript::Initialize(field ? field->Value1().value_or("") : std::string());
  SetActive(popup->existingRoleFields, true);

  if (popup->existingRoleTemplate && popup->existingRoleContent) {
    for (const auto& role : AppManager::Projects()->SearchRoles(category)) {
      auto entry = Platform::GameObject::Instantiate(*popup->existingRoleTemplate, popup->existingRoleContent);
      // Switched on explicitly, so a template that is already hidden still yields visible entries.
      entry->SetActive(true);
      if (const auto text = entry->GetComponentInChildren<KVText>(true)) text->SetText(role->Name().value_or(""));
      // Weak, so the entry's handlers do not keep the role row alive; once the row is gone, both
      // taps do nothing.
      const std::weak_ptr<DbRoleMaster> described = role;
      // The first direct child with a button becomes the info button, and later ones get no
      // handler here, so the order of the template's children matters. The button on the entry
      // itself is the one that picks.
      for (const auto& child : entry->Children()) {
        if (const auto info = child->GetComponent<Platform::Button>()) {
          popup->tokens_->push_back(info->OnClick().Subscribe([described] {
            if (const auto shown = described.lock()) ShowDescription(shown);
          }));
          break;
        }
      }
      if (const auto pick = entry->GetComponent<Platform::Button>()) {
        popup->tokens_->push_back(pick->OnClick().Subscribe([self, described] {
          const auto picker = self.Get();
          if (const auto shown = described.lock(); picker && shown) picker->Pick(shown);
        }));
      }
      popup->entries_.push_back(std::move(entry));
    }
  }
  // Hidden only after the last copy has been made from it.
  SetActive(popup->existingRoleTemplate, false);
  SetActive(popup->newRoleFields, false);
  popup->InitializeNewRoleFields(std::move(roleName), category, std::move(startSphereIDs));
  SetActive(popup->backButton, false);
  if (popup->backButton) {
    popup->tokens_->push_back(popup->backButton->OnClick().Subscribe([self] {
      if (const auto picker = self.Get()) picker->SetPickOrNew(true);
    }));
  }
}

// The role is stored before Close, so a close handler that reads SelectedRole already finds it.
void PickRolePopupScript::Pick(std::shared_ptr<DbRoleMaster> role) {
  selectedRole_ = std::move(role);
  Close();
}

void PickRolePopupScript::InitializeNewRoleFields(std::string roleName, Category category,
                                                  std::vector<std::int64_t> startSphereIDs) {
  Platform::Forget(PrepareNewRoleFields(std::move(roleName), category, std::move(startSphereIDs)));
}

Platform::Task<> PickRolePopupScript::PrepareNewRoleFields(std::string roleName, Category category,
                                                           std::vector<std::int64_t> startSphereIDs) {
  const Platform::ObjectHandle<PickRolePopupScript> self(
      std::static_pointer_cast<PickRolePopupScript>(shared_from_this()));
  // Locked until the click handler is connected at the end, so the form cannot be opened half
  // prepared. If the form's Initialize throws, the button stays locked.
  if (newRoleButton) newRoleButton->SetInteractable(false);
  if (newRoleFields) {
    // This local copy keeps the form alive while its Initialize is suspended.
    const auto form = newRoleFields;
    // The form keeps this action: it holds only handles, so no cycle keeps either alive.
    const Platform::ObjectHandle<PickNewRoleScript> formHandle(form);
    std::function<void()> onAdd = [self, formHandle] {
      const auto picker = self.Get();
      const auto added = formHandle.Get();
      // CreatedRole is read when the action runs, because the form has not yet built its row when
      // this lambda is made.
      if (picker && added) picker->Pick(added->CreatedRole());
    };
    auto preparing = form->Initialize(std::move(roleName), category, std::move(startSphereIDs), std::move(onAdd));
    co_await std::move(preparing);
  }
  // The popup may have been closed while the form was prepared.
  const auto popup = self.Get();
  if (!popup || !popup->newRoleButton || !popup->newRoleButton->Exists()) co_return;
  popup->tokens_->push_back(popup->newRoleButton->OnClick().Subscribe([self] {
    if (const auto picker = self.Get()) picker->SetPickOrNew(false);
  }));
  popup->newRoleButton->SetInteractable(true);
}

// Each part gets either pick or its opposite, so the list with its new-role button and the form
// with its back button swap places. Without a field row the title stays as it is; a row with an
// unset value gives an empty title.
void PickRolePopupScript::SetPickOrNew(bool pick) {
  if (windowField_) SetTitle((pick ? windowField_->Value1() : windowField_->Value2()).value_or(""));
  SetActive(existingRoleFields, pick);
  SetActive(newRoleButton, pick);
  SetActive(backButton, !pick);
  SetActive(newRoleFields, !pick);
}

}  // namespace Kelvora::App::UI::Popups

/*
 * Shows a list of roles as editable rows cloned from a hidden template, and keeps the edit mode,
 * the changed mark and the save button in step. The display owns the row list; each row ties a
 * text field to a role through suggestions, a validity test and a picker popup, and reaches back
 * to the display through a weak reference. Edits flow from a row's field to SetHasChanged, which
 * rechecks every row before saving is allowed. Initialize has to run before rows are added, since
 * they find their buttons by the child positions it records.
 */
#include "Kelvora.App/UI/RolesDisplayScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.App/UI/Popups/PickRolePopupScript.h"
#include "Kelvora.App/UI/Popups/RoleDescPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Core/StringUtils.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Utf16.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI {

using Client::PermissionsFlags;
using Platform::ObjectHandle;
using RoleRowScript = RolesDisplayScript::RoleRowScript;

namespace {

void SetShown(const std::shared_ptr<Platform::Button>& button, bool shown) {
  if (button)
    if (const auto owner = button->Owner()) owner->SetActive(shown);
}

std::size_t ChildIndex(const std::shared_ptr<Platform::GameObject>& parent,
                       const std::shared_ptr<Platform::Button>& button) {
  // The position works for each copy of the template as well, which is how GetButton finds the
  // same button there. The button's object must be a direct child of parent; 0 is also the answer
  // when it is not found.
  if (!parent || !button) return 0;
  const auto& children = parent->Children();
  const auto found = std::find(children.begin(), children.end(), button->Owner());
  return found == children.end() ? 0 : static_cast<std::size_t>(found - children.begin());
}

bool SameRole(const RolesDisplayScript::RolePtr& a, const RolesDisplayScript::RolePtr& b) {
  // Two rows without a role do not count as the same, so empty rows never clash. Different objects
  // loaded for one database row do.
  return a && b && (a == b || a->RowID() == b->RowID());
}

// The field text as a new role's name: each space-separated piece that starts with a lower-case
// letter gets an upper-case first letter, the rest stays as typed.
std::string ProposedName(const std::string& text) {
  std::string proposed;
  std::size_t start = 0;
  // Splitting at every single space and putting each one back keeps the spacing as typed: lead
  // guitar becomes Lead Guitar.
  while (true) {
    const auto end = text.find(' ', start);
    const auto piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    proposed += Utils::StringUtils::Capitalize(piece);
    if (end == std::string::npos) break;
    proposed += ' ';
    start = end + 1;
  }
  return proposed;
}

}  // namespace

// --- the display ---

void RolesDisplayScript::Initialize(std::vector<std::int64_t> newRoleSphereIDs) {
  pickButtonIndex_ = ChildIndex(roleTemplate, templatePickButton);
  infoButtonIndex_ = ChildIndex(roleTemplate, templateInfoButton);
  deleteButtonIndex_ = ChildIndex(roleTemplate, templateDeleteButton);
  if (roleTemplate) roleTemplate->SetActive(false);
  SetInteractable(false);
  newRoleSpheres_ = std::move(newRoleSphereIDs);

  // The click handlers ask the handle for the display at each click and do nothing when it answers
  // null.
  const ObjectHandle<RolesDisplayScript> self(std::static_pointer_cast<RolesDisplayScript>(shared_from_this()));
  const auto wire = [&](const std::shared_ptr<Platform::Button>& button, void (*action)(RolesDisplayScript&)) {
    if (!button) return;
    tokens_->push_back(button->OnClick().Subscribe([self, action] {
      if (const auto display = self.Get()) action(*display);
    }));
  };
  wire(addButton, [](RolesDisplayScript& display) { display.AddRoleRow(); });
  wire(editButton, [](RolesDisplayScript& display) { display.SetInteractable(true); });
  wire(undoButton, [](RolesDisplayScript& display) { display.UndoChanges(); });
  wire(saveButton, [](RolesDisplayScript& display) { display.Save(); });
}

Platform::Task<> RolesDisplayScript::Display() {
  // Clears the changed mark and touches no row. UndoChangesAsync relies on this call to drop
  // pending changes.
  SetHasChanged(false);
  co_return;
}

// The index is ignored: here every row follows the edit mode.
bool RolesDisplayScript::CanChangeRole(std::size_t) const { return interactable_; }

void RolesDisplayScript::SetInteractable(bool value) {
  // Returning early on an equal value means that a change of permissions alone would not reach the
  // buttons; SetPermissions works around that.
  if (value == interactable_) return;
  interactable_ = value;
  SetShown(addButton, value && Client::HasFlag(rolePermissions_, PermissionsFlags::Add));
  SetShown(editButton, !value && Client::HasFlag(rolePermissions_, PermissionsFlags::Edit));
  SetShown(undoButton, value);
  UpdateRolesInteractable();
}

void RolesDisplayScript::SetPermissions(PermissionsFlags permissions) {
  rolePermissions_ = permissions;
  const bool editing = interactable_;
  // Flipping the flag first gets past the early return in SetInteractable, which then sets the
  // same mode again and refreshes the buttons, including each row's delete button, for the new
  // permissions.
  interactable_ = !editing;
  SetInteractable(editing);
}

void RolesDisplayScript::SetHasChanged(bool value) {
  if (value != hasChanged_) {
    hasChanged_ = value;
    SetShown(saveButton, value);
  }
  // Runs on every call with true, even when the mark was already set, because each further edit
  // can change which rows are valid. Clearing the mark leaves the rows as they are.
  if (hasChanged_) {
    UpdateValidity(true);
    UpdateRolesInteractable();
  }
}

void RolesDisplayScript::UpdateValidity(bool valid) {
  if (!saveButton) return;
  // One row reporting itself valid is not enough, so all rows are asked. A row without a field
  // counts as valid, and an empty list can be saved.
  const bool rowsValid = std::all_of(roles_.begin(), roles_.end(), [](const std::shared_ptr<RoleRowScript>& row) {
    return !row->Field() || row->Field()->IsValid();
  });
  saveButton->SetInteractable(valid && rowsValid);
}

void RolesDisplayScript::UpdateRolesInteractable() {
  for (std::size_t i = 0; i < roles_.size(); ++i) roles_[i]->SetInteractable(CanChangeRole(i));
}

void RolesDisplayScript::AddRoleRow() {
  if (!roleTemplate) throw Platform::InvalidOperationException("The roles display has no row template.");
  const auto copy = Platform::GameObject::Instantiate(*roleTemplate, Owner());
  const auto row = copy->AddComponent<RoleRowScript>();
  // Initialize finds the field, so it must come before the validity subscription below.
  row->Initialize(std::static_pointer_cast<RolesDisplayScript>(shared_from_this()));
  if (row->Field()) {
    const ObjectHandle<RolesDisplayScript> self(std::static_pointer_cast<RolesDisplayScript>(shared_from_this()));
    row->tokens_.push_back(row->Field()->OnValidityChanged().Subscribe([self](bool valid) {
      if (const auto display = self.Get()) display->UpdateValidity(valid);
    }));
  }
  // SetHasChanged finally sets every row's controls by CanChangeRole, so the row must be in the
  // list before that call. It also makes the new row count for the save button.
  row->SetInteractable(interactable_);
  roles_.push_back(row);
  SetHasChanged(true);
}

void RolesDisplayScript::RemoveRoleRowAt(std::size_t index) {
  // Unlike DeleteRow, this neither marks a change nor retests the other rows, and a bad index
  // throws.
  if (index >= roles_.size()) throw Platform::ArgumentOutOfRangeException("index");
  const auto row = roles_[index];
  roles_.erase(roles_.begin() + static_cast<std::ptrdiff_t>(index));
  if (const auto owner = row->Owner()) Platform::Destroy(owner);
}

void RolesDisplayScript::DeleteRow(const std::shared_ptr<RoleRowScript>& row) {
  const auto found = std::find(roles_.begin(), roles_.end(), row);
  // A row that has already been taken out is ignored.
  if (found == roles_.end()) return;
  roles_.erase(found);
  // A row that duplicated the deleted row's role may be valid now.
  const auto remaining = roles_;
  // The validity test compares a row with those in roles_, so the deleted row has to be gone
  // before this. The loop runs over a copy because the tests set off callbacks that could alter
  // the list.
  for (const auto& other : remaining)
    if (other->Field()) other->Field()->UpdateAutoValidity();
  SetHasChanged(true);
  if (const auto owner = row->Owner()) Platform::Destroy(owner);
}

void RolesDisplayScript::Save() {
  // The button's state is the gate for saving, so it is recomputed first; without a save button
  // nothing is saved. The listeners of onSave_ hear of it after SaveRoles has run and before edit
  // mode ends.
  UpdateValidity(true);
  if (!saveButton || !saveButton->IsInteractable()) return;
  SaveRoles();
  onSave_->Raise();
  SetHasChanged(false);
  SetInteractable(false);
}

void RolesDisplayScript::UndoChanges() { Platform::Forget(UndoChangesAsync()); }

Platform::Task<> RolesDisplayScript::UndoChangesAsync() {
  const ObjectHandle<RolesDisplayScript> self(std::static_pointer_cast<RolesDisplayScript>(shared_from_this()));
  // Display comes before leaving edit mode and is skipped when nothing changed. The display may be
  // gone after the wait, so it is fetched again through the handle.
  if (hasChanged_) {
    auto displaying = Display();
    co_await std::move(displaying);
  }
  if (const auto display = self.Get()) display->SetInteractable(false);
}

Platform::Task<bool> RolesDisplayScript::OnScreenCleanup(ScreenName, bool onGoBack) {
  // Going back while editing cancels the edit and answers false; every other call answers true.
  if (onGoBack && interactable_) {
    UndoChanges();
    co_return false;
  }
  co_return true;
}

// --- one row ---

void RoleRowScript::Initialize(const std::shared_ptr<RolesDisplayScript>& rolesDisplay) {
  display_ = rolesDisplay;
  const auto owner = Owner();
  // The template was hidden by the display's Initialize, so its copy is switched on here.
  owner->SetActive(true);
  field_ = GetComponentInChildren<KVInputField>(true);
  const ObjectHandle<RoleRowScript> self(std::static_pointer_cast<RoleRowScript>(shared_from_this()));

  if (field_) {
    if (const auto suggestions = field_->GetComponent<InputSuggestionScript>()) {
      suggestions->Initialize(
          [self](const std::string& text, const std::string& previous) {
            const auto row = self.Get();
            return row ? row->UpdateSuggestions(text, previous) : std::vector<std::string>{};
          },
          [self] {
            if (const auto row = self.Get()) row->PickRole();
          });
    }
    // RoleNameTest does more than judge the text: it also sets the row's role. If the row is gone,
    // the text counts as invalid.
    field_->AddValidityTest([self](const std::string& text) {
      const auto row = self.Get();
      return row && row->RoleNameTest(text);
    });
    // A row that duplicated the role this row held before may be valid again.
    tokens_.push_back(field_->OnValid().Subscribe([self] {
      const auto row = self.Get();
      const auto display = row ? row->display_.lock() : nullptr;
      if (!display) return;
      // A copy is walked because retesting a field can set off further callbacks, and just the
      // rows now invalid are retested.
      const auto rows = display->roles_;
      for (const auto& other : rows)
        if (other->field_ && !other->field_->IsValid()) other->field_->UpdateAutoValidity();
    }));
  }

  pickButton_ = GetButton(rolesDisplay->pickButtonIndex_);
  infoButton_ = GetButton(rolesDisplay->infoButtonIndex_);
  deleteButton_ = GetButton(rolesDisplay->deleteButtonIndex_);
  if (pickButton_) {
    tokens_.push_back(pickButton_->OnClick().Subscribe([self] {
      if (const auto row = self.Get()) row->PickRole();
    }));
  }
  if (infoButton_) {
    tokens_.push_back(infoButton_->OnClick().Subscribe([self] {
      const auto row = self.Get();
      if (!row || !row->selectedRole_) return;
      (void)AppManager::Popups()->Show<Popups::RoleDescPopupScript>()->Initialize(row->selectedRole_);
    }));
    // A new row has no role yet; SetSelectedRole shows the button once there is one.
    SetShown(infoButton_, false);
  }
  if (deleteButton_) {
    tokens_.push_back(deleteButton_->OnClick().Subscribe([self] {
      const auto row = self.Get();
      const auto display = row ? row->display_.lock() : nullptr;
      // The local row pointer keeps the row alive while DeleteRow takes it off the list and
      // destroys its object.
      if (display) display->DeleteRow(row);
    }));
  }
}

std::shared_ptr<Platform::Button> RoleRowScript::GetButton(std::size_t childIndex) const {
  const auto owner = Owner();
  // An index beyond this row's children gives null, which the callers test before wiring anything.
  if (!owner || childIndex >= owner->Children().size()) return nullptr;
  return owner->Children()[childIndex]->GetComponent<Platform::Button>();
}

void RoleRowScript::SetSelectedRole(RolePtr role) {
  selectedRole_ = std::move(role);
  SetShown(infoButton_, selectedRole_ != nullptr);
}

void RoleRowScript::SetInteractable(bool value) {
  if (field_) field_->SetInteractable(value);
  SetShown(pickButton_, value);
  // Deleting needs the Delete permission as well as edit mode, and a row whose display is gone
  // hides the button.
  const auto display = display_.lock();
  SetShown(deleteButton_, value && display && Client::HasFlag(display->rolePermissions_, PermissionsFlags::Delete));
}

bool RoleRowScript::RoleNameTest(const std::string& text) {
  // Clearing the field also drops the role, so other rows may take it.
  if (text.empty()) {
    SetSelectedRole(nullptr);
    return false;
  }
  const auto typed = Utilities::ToLower(text);
  // Only suggestedRoles_ is searched, ignoring case, so a role missing from that list makes its
  // name invalid. This is why ShowRole and TakePickedRole fill the list before they touch the
  // field.
  const auto found = std::find_if(suggestedRoles_.begin(), suggestedRoles_.end(), [&](const RolePtr& role) {
    return Utilities::ToLower(role->Name().value_or("")) == typed;
  });
  SetSelectedRole(found == suggestedRoles_.end() ? nullptr : *found);
  if (!selectedRole_) return false;
  const auto display = display_.lock();
  if (!display) return true;
  // A role held by another row makes the text invalid, but this row keeps it as its selected role,
  // so the clash is seen from both sides.
  return std::none_of(display->roles_.begin(), display->roles_.end(), [&](const std::shared_ptr<RoleRowScript>& row) {
    return row.get() != this && SameRole(row->selectedRole_, selectedRole_);
  });
}

std::vector<std::string> RoleRowScript::UpdateSuggestions(const std::string& newRoleText,
                                                          const std::string& previousRoleText) {
  const auto display = display_.lock();
  if (display) display->SetHasChanged(true);
  // The floor of 0 keeps a negative minimum from turning into a huge unsigned number.
  const auto minimum = static_cast<std::size_t>(std::max(0, field_ ? field_->MinCharacters() : 0));
  if (Platform::Utf16Length(newRoleText) < minimum) {
    suggestedRoles_.clear();
  } else {
    const auto search = Utilities::ToLower(newRoleText);
    // With a minimum of 3, going from gu to gui searches, since the list was emptied for gu; gui
    // to guit narrows the list at hand; and going back from guit to gui searches again, as the new
    // text does not extend the old one.
    if (Platform::Utf16Length(previousRoleText) < minimum || !search.starts_with(Utilities::ToLower(previousRoleText))) {
      suggestedRoles_ = display ? AppManager::Projects()->SearchRoles(display->Category(), search) : std::vector<RolePtr>{};
    } else {
      std::vector<RolePtr> narrowed;
      for (const auto& role : suggestedRoles_)
        if (Utilities::ToLower(role->Name().value_or("")).find(search) != std::string::npos) narrowed.push_back(role);
      suggestedRoles_ = std::move(narrowed);
    }
  }
  std::vector<std::string> names;
  names.reserve(suggestedRoles_.size());
  for (const auto& role : suggestedRoles_) names.push_back(role->Name().value_or(""));
  return names;
}

Platform::Task<> RoleRowScript::ShowRole(std::int64_t roleID) {
  const ObjectHandle<RoleRowScript> self(std::static_pointer_cast<RoleRowScript>(shared_from_this()));
  auto loading = AppManager::Database()->Client()->GetRow<Client::Tables::DbRoleMaster>(roleID, true);
  auto role = co_await std::move(loading);
  const auto row = self.Get();
  if (!row) co_return;
  // The role and its one-entry suggestion list are set before the text, because the validity test
  // looks the name up in that list.
  row->SetSelectedRole(role);
  row->suggestedRoles_ = {role};
  if (!row->field_) co_return;
  const auto name = role->Name().value_or("");
  if (row->field_->Text() == name) {
    // The text does not change, so nothing would test it against the role it now stands for.
    row->field_->UpdateAutoValidity();
  } else {
    row->field_->SetText(name);
  }
}

void RoleRowScript::PickRole() { Platform::Forget(PickRoleAsync()); }

Platform::Task<> RoleRowScript::PickRoleAsync() {
  // After the wait the row is used through this handle alone, as it may have been deleted while
  // the popup loaded.
  const ObjectHandle<RoleRowScript> self(std::static_pointer_cast<RoleRowScript>(shared_from_this()));
  const auto display = display_.lock();
  if (!display) co_return;
  const auto popup = AppManager::Popups()->Show<Popups::PickRolePopupScript>();
  // The close handler is kept by the row, so it holds the popup weakly and does not prolong its
  // life.
  const std::weak_ptr<Popups::PickRolePopupScript> picker = popup;
  auto opening = popup->Initialize(ProposedName(field_ ? field_->Text() : std::string()), display->Category(),
                                   display->NewRoleSpheres());
  co_await std::move(opening);
  const auto row = self.Get();
  // Closed while loading: its close has been announced already, and nothing was picked.
  if (!row || !popup->Exists()) co_return;
  row->pickToken_ = popup->OnClose().Subscribe([self, picker] {
    const auto closed = picker.lock();
    const auto shown = self.Get();
    if (closed && shown && closed->SelectedRole()) shown->TakePickedRole(closed->SelectedRole());
  });
}

void RoleRowScript::TakePickedRole(RolePtr role) {
  const auto display = display_.lock();
  if (!display) return;
  // The role is set before the loop so that this row's list contains it as well.
  SetSelectedRole(role);
  for (const auto& row : display->roles_) {
    // Each row's list shrinks to the role it holds, or to nothing. In this row, that lets the test
    // triggered below accept the picked name.
    row->suggestedRoles_.clear();
    if (row->selectedRole_) row->suggestedRoles_.push_back(row->selectedRole_);
  }
  if (field_) {
    const auto name = role->Name().value_or("");
    if (field_->Text() == name)
      field_->UpdateAutoValidity();
    else
      field_->SetText(name);
  }
  display->SetHasChanged(true);
}

}  // namespace Kelvora::App::UI

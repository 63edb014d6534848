// RolesDisplayScript: the editable list of catalogue roles hung under a connection or a project.
// One row per role; an edit mode in which rows are added, changed (typed with suggestions from the
// role catalogue of one relation category, or picked or created in the role picker) and deleted;
// then the whole set is saved or undone at once. A subclass names the category, rebuilds the rows
// from its stored role ids (Display) and writes them back (SaveRoles).
//
//   class MyRoles final : public RolesDisplayScript {
//     Category Category() const override { return Category::Group; }
//     Platform::Task<> Display() override { /* rows from ids */ co_await RolesDisplayScript::Display(); }
//     void SaveRoles() override { /* each row's SelectedRole key, in row order */ }
//   };
//   mine->Initialize(newRoleSphereIDs);          // once, before the first Display
//
// A row is valid when its text names (ignoring case) one of the roles it was offered, that role is
// its SelectedRole, and no other row holds the same role. The save button is shown while the set
// has changed and interactable while every row is valid; saving writes, raises OnSave and returns
// to view mode. The rights given by SetPermissions only choose the controls offered (Edit: the
// edit button, Add: the add button, Delete: the delete buttons). Back in edit mode undoes the
// edit and keeps the user on the screen; a second Back leaves.
// Thread rule: main thread only; every await resumes there. Ownership: a component of the
// display's object; the rows are copies of roleTemplate under that object, each with a
// RoleRowScript that refers back to the display by a weak handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/IScreenCleanupHandler.h"
#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::Client::Tables {
class DbRoleMaster;
}

namespace Kelvora::App::UI {

class RolesDisplayScript : public Platform::Component, public IScreenCleanupHandler, public IPermissionedUI {
 public:
  using CategoryKey = Client::Tables::DbRelationReputationCategories::Keys;
  using RolePtr = std::shared_ptr<Client::Tables::DbRoleMaster>;

  // One row of the display, added to each copy of the template.
  class RoleRowScript final : public Platform::Component {
   public:
    RoleRowScript() = default;

    // Wires the row to its display: shows it, finds its field, connects the suggestions, the
    // role-name test and the buttons (the info button hidden until a role is set).
    void Initialize(const std::shared_ptr<RolesDisplayScript>& rolesDisplay);
    // Loads the active role of that key and shows it; the client's not-found failure propagates.
    [[nodiscard]] Platform::Task<> ShowRole(std::int64_t roleID);
    [[nodiscard]] const std::shared_ptr<KVInputField>& Field() const noexcept { return field_; }
    [[nodiscard]] const RolePtr& SelectedRole() const noexcept { return selectedRole_; }
    // The info button shows exactly when a role is set.
    void SetSelectedRole(RolePtr role);
    // The field, the pick button and (with the Delete right) the delete button.
    void SetInteractable(bool value);

    // Opens the role picker for this row (unawaited; a failure reaches the unhandled-failure sink).
    void PickRole();
    // The suggestion function of the row's field: the names of the roles offered for the text.
    [[nodiscard]] std::vector<std::string> UpdateSuggestions(const std::string& newRoleText,
                                                             const std::string& previousRoleText);
    // The button on the row's child at that position (null when there is none).
    [[nodiscard]] std::shared_ptr<Platform::Button> GetButton(std::size_t childIndex) const;
    [[nodiscard]] const std::vector<RolePtr>& SuggestedRoles() const noexcept { return suggestedRoles_; }
    [[nodiscard]] const std::shared_ptr<Platform::Button>& PickButton() const noexcept { return pickButton_; }
    [[nodiscard]] const std::shared_ptr<Platform::Button>& InfoButton() const noexcept { return infoButton_; }
    [[nodiscard]] const std::shared_ptr<Platform::Button>& DeleteButton() const noexcept { return deleteButton_; }

   private:
    friend class RolesDisplayScript;

    [[nodiscard]] bool RoleNameTest(const std::string& text);
    Platform::Task<> PickRoleAsync();
    void TakePickedRole(RolePtr role);

    std::weak_ptr<RolesDisplayScript> display_;
    std::shared_ptr<KVInputField> field_;
    std::vector<RolePtr> suggestedRoles_;
    RolePtr selectedRole_;
    std::shared_ptr<Platform::Button> pickButton_;
    std::shared_ptr<Platform::Button> infoButton_;
    std::shared_ptr<Platform::Button> deleteButton_;
    std::vector<Platform::Subscription> tokens_;
    Platform::Subscription pickToken_;
  };

  RolesDisplayScript() = default;
  RolesDisplayScript(const RolesDisplayScript& other)
      : Platform::Component(other),
        IScreenCleanupHandler(other),
        IPermissionedUI(other),
        addButton(other.addButton),
        undoButton(other.undoButton),
        saveButton(other.saveButton),
        editButton(other.editButton),
        roleTemplate(other.roleTemplate),
        templatePickButton(other.templatePickButton),
        templateInfoButton(other.templateInfoButton),
        templateDeleteButton(other.templateDeleteButton) {}

  // Scene references.
  std::shared_ptr<Platform::Button> addButton;
  std::shared_ptr<Platform::Button> undoButton;
  std::shared_ptr<Platform::Button> saveButton;
  std::shared_ptr<Platform::Button> editButton;
  std::shared_ptr<Platform::GameObject> roleTemplate;
  std::shared_ptr<Platform::Button> templatePickButton;
  std::shared_ptr<Platform::Button> templateInfoButton;
  std::shared_ptr<Platform::Button> templateDeleteButton;

  // The base clears HasChanged; a subclass rebuilds the rows from its stored ids first.
  [[nodiscard]] virtual Platform::Task<> Display();
  [[nodiscard]] Platform::Event<>& OnSave() noexcept { return *onSave_; }

  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::EditArea; }
  [[nodiscard]] Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) override;
  // Applies the controls' rules again under the new rights; the edit mode stays as it was.
  void SetPermissions(Client::PermissionsFlags permissions) override;

  // The relation category whose roles are offered and created.
  [[nodiscard]] virtual CategoryKey Category() const = 0;
  // Whether the row at index may be changed (the base: in edit mode).
  [[nodiscard]] virtual bool CanChangeRole(std::size_t index) const;

  [[nodiscard]] const std::vector<std::shared_ptr<RoleRowScript>>& Roles() const noexcept { return roles_; }
  // Appends a new empty row (also the add button's action).
  void AddRoleRow();
  [[nodiscard]] bool HasChanged() const noexcept { return hasChanged_; }
  void SetHasChanged(bool value);
  // The edit mode.
  [[nodiscard]] bool Interactable() const noexcept { return interactable_; }
  void SetInteractable(bool value);
  // Rebuilds the rows from storage when changed, then view mode (unawaited; the undo button).
  void UndoChanges();
  // The save button follows `valid` and every row's validity.
  void UpdateValidity(bool valid);
  void UpdateRolesInteractable();
  // The save button's action: stops unless every row is valid.
  void Save();
  [[nodiscard]] Client::PermissionsFlags RolePermissions() const noexcept { return rolePermissions_; }
  [[nodiscard]] const std::vector<std::int64_t>& NewRoleSpheres() const noexcept { return newRoleSpheres_; }

 protected:
  // Once, from the subclass's initialiser, before the first Display.
  void Initialize(std::vector<std::int64_t> newRoleSphereIDs);
  // Writes each row's SelectedRole key, in row order, to the subclass's storage.
  virtual void SaveRoles() = 0;
  // Destroys the row at index and takes it out of Roles (for a subclass's Display).
  void RemoveRoleRowAt(std::size_t index);

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(addButton, undoButton, saveButton, editButton, roleTemplate, templatePickButton, templateInfoButton,
              templateDeleteButton);
  }

 private:
  void DeleteRow(const std::shared_ptr<RoleRowScript>& row);
  Platform::Task<> UndoChangesAsync();

  Client::PermissionsFlags rolePermissions_ = Client::PermissionsFlags::All;
  std::vector<std::int64_t> newRoleSpheres_;
  bool hasChanged_ = true;
  bool interactable_ = true;
  std::size_t pickButtonIndex_ = 0;
  std::size_t infoButtonIndex_ = 0;
  std::size_t deleteButtonIndex_ = 0;
  std::vector<std::shared_ptr<RoleRowScript>> roles_;
  Platform::NotCopied<Platform::Event<>> onSave_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI

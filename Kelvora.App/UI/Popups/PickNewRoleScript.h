// PickNewRoleScript: the new-role form of the role picker: name, qualifications, short and long
// description, relation categories and spheres of a role to be added to the catalogue.
//
//   co_await form->Initialize("Senior Dev", Category::Group, {12, 40}, [] { ... });   // onAdd
//   form->CreatedRole();            // the role being composed (not in the catalogue yet)
//
// The name starts as given, the given category is ticked and locked, the given spheres ticked.
// The add button is interactable while the name, qualifications and short-description fields and
// the category drop-down are valid. A name already used in one of the chosen categories (compared
// lower-cased) fails with the field row's InvalidAlert; the add action re-validates the name
// first and then inserts the role through the project manager and runs onAdd. When the form is
// destroyed while its sphere options load, Initialize ends without touching it.
// Thread rule: main thread only. Ownership: a component; the controls are references into the
// popup's tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/MultiRelRepCatDropdown.h"
#include "Kelvora.App/UI/MultiSphereDropdown.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::Client::Tables {
class DbRoleMaster;
}

namespace Kelvora::App::UI::Popups {

class PickNewRoleScript final : public Platform::Component {
 public:
  using Category = Client::Tables::DbRelationReputationCategories::Keys;

  PickNewRoleScript() = default;
  PickNewRoleScript(const PickNewRoleScript& other)
      : Platform::Component(other),
        nameField(other.nameField),
        qualificationsField(other.qualificationsField),
        shortDescField(other.shortDescField),
        longDescField(other.longDescField),
        categoryDropdown(other.categoryDropdown),
        sphereDropdown(other.sphereDropdown),
        addButton(other.addButton) {}

  std::shared_ptr<KVInputField> nameField;
  std::shared_ptr<KVInputField> qualificationsField;
  std::shared_ptr<KVInputField> shortDescField;
  std::shared_ptr<KVInputField> longDescField;
  std::shared_ptr<MultiRelRepCatDropdown> categoryDropdown;
  std::shared_ptr<MultiSphereDropdown> sphereDropdown;
  std::shared_ptr<Platform::Button> addButton;

  [[nodiscard]] Platform::Task<> Initialize(std::string roleName, Category category,
                                            std::vector<std::int64_t> startSphereIDs, std::function<void()> onAdd);
  [[nodiscard]] const std::shared_ptr<Client::Tables::DbRoleMaster>& CreatedRole() const noexcept {
    return createdRole_;
  }
  // The add button follows `valid` and the validity of the gating controls.
  void UpdateValidity(bool valid);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<PickNewRoleScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(nameField, qualificationsField, shortDescField, longDescField, categoryDropdown, sphereDropdown,
              addButton);
  }

 private:
  // Whether the lower-cased name is free in every chosen category.
  [[nodiscard]] bool NameIsFree(const std::string& text) const;
  Platform::Task<> Add();

  std::shared_ptr<Client::Tables::DbRoleMaster> createdRole_;
  std::function<void()> onAdd_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI::Popups

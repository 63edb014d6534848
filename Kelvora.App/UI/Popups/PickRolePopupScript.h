// PickRolePopupScript: the titled popup that lists the catalogue roles of one relation category to
// pick from, and switches to a form that adds a new role (PickNewRoleScript). It answers
// navigation at CleanupLayer::Window, so Back closes it before an edit area under it is asked.
//
//   auto picker = AppManager::Popups()->Show<PickRolePopupScript>();
//   co_await picker->Initialize("Senior Dev", Category::Group, {12});
//   auto token = picker->OnClose().Subscribe([picker] { if (auto role = picker->SelectedRole()) Use(role); });
//
// The titles are the popup's field row: Value1 for the pick view, Value2 for the new-role view.
// Each list entry shows a role's name; its info button opens the role's description, a tap on the
// entry picks the role and closes the popup. The new-role button is interactable once the form is
// ready; adding a role picks it and closes the popup. Closed any other way, SelectedRole stays
// unset. Late steps of a popup closed while loading find it gone and stop.
// Thread rule: main thread only. Ownership: a component; the parts are references into its tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/Popups/PickNewRoleScript.h"
#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::Client::Tables {
class DbRoleMaster;
}

namespace Kelvora::App::UI::Popups {

class PickRolePopupScript final : public PopupScript {
 public:
  using Category = Client::Tables::DbRelationReputationCategories::Keys;

  PickRolePopupScript() = default;
  explicit PickRolePopupScript(std::shared_ptr<KVText> titleText) : PopupScript(std::move(titleText)) {}
  PickRolePopupScript(const PickRolePopupScript& other)
      : PopupScript(other),
        windowFieldScript(other.windowFieldScript),
        existingRoleFields(other.existingRoleFields),
        existingRoleTemplate(other.existingRoleTemplate),
        existingRoleContent(other.existingRoleContent),
        newRoleFields(other.newRoleFields),
        newRoleButton(other.newRoleButton),
        backButton(other.backButton) {}

  std::shared_ptr<FieldScript> windowFieldScript;
  std::shared_ptr<Platform::GameObject> existingRoleFields;
  std::shared_ptr<Platform::GameObject> existingRoleTemplate;
  std::shared_ptr<Platform::GameObject> existingRoleContent;
  std::shared_ptr<PickNewRoleScript> newRoleFields;
  std::shared_ptr<Platform::Button> newRoleButton;
  std::shared_ptr<Platform::Button> backButton;

  // roleName: the proposed name of a new role; startSphereIDs: the spheres it starts with.
  [[nodiscard]] Platform::Task<> Initialize(std::string roleName, Category category,
                                            std::vector<std::int64_t> startSphereIDs);
  [[nodiscard]] const std::shared_ptr<Client::Tables::DbRoleMaster>& SelectedRole() const noexcept {
    return selectedRole_;
  }
  // The list entries made by Initialize, in list order.
  [[nodiscard]] const std::vector<std::shared_ptr<Platform::GameObject>>& Entries() const noexcept {
    return entries_;
  }
  // Prepares the new-role form (unawaited; its failure reaches the unhandled-failure sink).
  void InitializeNewRoleFields(std::string roleName, Category category, std::vector<std::int64_t> startSphereIDs);
  // The pick view (true) or the new-role view (false).
  void SetPickOrNew(bool pick);

  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::Window; }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<PickRolePopupScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(windowFieldScript, existingRoleFields, existingRoleTemplate, existingRoleContent, newRoleFields,
              newRoleButton, backButton);
  }

 private:
  Platform::Task<> PrepareNewRoleFields(std::string roleName, Category category,
                                        std::vector<std::int64_t> startSphereIDs);
  void Pick(std::shared_ptr<Client::Tables::DbRoleMaster> role);

  std::shared_ptr<Client::Tables::DbFieldMaster> windowField_;
  std::shared_ptr<Client::Tables::DbRoleMaster> selectedRole_;
  std::vector<std::shared_ptr<Platform::GameObject>> entries_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI::Popups

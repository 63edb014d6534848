/*
 * Ties one sphere's row to an on-screen bar whose toggle stands for the member's interest.
 * Initialize caches two sets of colours and graphics, and ShowLook swaps between them when the
 * value changes. A switch by the user enters at OnToggled, which changes the look at once and
 * hands the server steps to ChangeInterest, where a mutex keeps them in order. Stored values enter
 * through SetInterestedWithoutNotify and stop at the look. Initialize has to come first, since the
 * other methods depend on the id and the looks it sets.
 */
#include "Kelvora.App/UI/SphereBarScript.h"

#include <utility>

#include "Kelvora.App/Data/SphereNode.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI {

namespace {

// Switches the whole object that carries the graphic, not just the graphic; a null graphic or one
// without an owner is skipped.
void ShowObject(const std::shared_ptr<Platform::Graphic>& graphic, bool shown) {
  if (const auto owner = graphic ? graphic->Owner() : nullptr) owner->SetActive(shown);
}

}  // namespace

void SphereBarScript::Initialize(SpherePtr sphere) {
  if (!sphere) throw Platform::ArgumentNullException("sphere");
  OpenableBarScript::Initialize();
  sphereID_ = sphere->RowID();
  if (nameText) nameText->SetText(sphere->Name().value_or(""));
  Platform::Forget(LoadIcon(std::static_pointer_cast<SphereBarScript>(shared_from_this()), sphereID_));

  const auto color = AppManager::Spheres()->GetColor(sphereID_);
  barImage_ = GetComponent<Platform::Image>();
  // Only red, green and blue are scaled; alpha is fixed at 1. With a multiplier of 0.5, (0.8, 0.4,
  // 0.2) becomes (0.4, 0.2, 0.1).
  const float mult = Settings::SphereBarColorMult;
  activeColor_ = {mult * color.R, mult * color.G, mult * color.B, 1};
  // Read before ShowLook first tints the bar, or the template's own colour would be lost.
  inactiveColor_ = barImage_ ? barImage_->GetColor() : Platform::Color::White();
  if (interestedToggle) {
    activeColors_ = interestedToggle->Colors();
    activeColors_.NormalColor = color;
    inactiveColors_ = interestedToggle->Colors();
    inactiveColors_.HighlightedColor = color;
    // Both graphics are taken while the toggle still holds them, as the check graphic is removed
    // from it below.
    activeGraphic_ = interestedToggle->CheckGraphic();
    inactiveGraphic_ = interestedToggle->TargetGraphic();
    // The interest change shows and hides the graphics itself, not the toggle.
    interestedToggle->SetCheckGraphic(nullptr);
    if (activeGraphic_) activeGraphic_->SetEnabled(true);
  }
  // The look the toggle's value stands for (the member's interest as the template or the
  // screen set it), not always the interested one.
  ShowLook(interestedToggle && interestedToggle->IsOn());
  if (interestedToggle) {
    // A strong pointer here would form a cycle: the bar holds the toggle, whose event would hold
    // the bar.
    const std::weak_ptr<SphereBarScript> weak = std::static_pointer_cast<SphereBarScript>(shared_from_this());
    *toggleToken_ = interestedToggle->OnValueChanged().Subscribe([weak](bool active) {
      if (const auto self = weak.lock()) self->OnToggled(active);
    });
  }
}

void SphereBarScript::ShowLook(bool active) {
  ShowObject(activeGraphic_, active);
  ShowObject(inactiveGraphic_, !active);
  if (barImage_) barImage_->SetColor(active ? activeColor_ : inactiveColor_);
  if (interestedToggle) {
    // Colours and target graphic change together, so the toggle tints the graphic that is visible.
    interestedToggle->SetColors(active ? activeColors_ : inactiveColors_);
    interestedToggle->SetTargetGraphic(active ? activeGraphic_ : inactiveGraphic_);
  }
}

void SphereBarScript::SetInterestedWithoutNotify(bool interested) {
  if (interestedToggle) interestedToggle->SetIsOnWithoutNotify(interested);
  ShowLook(interested);
}

void SphereBarScript::OnToggled(bool active) {
  ShowLook(active);
  // A locked toggle only shows a value (another member's interests).
  if (!interestedToggle || !interestedToggle->Interactable()) return;
  Platform::Forget(ChangeInterest(active));
}

// The member is read only once the lock is held, so a queued change applies to whoever is current
// at its turn. Switching on sphere 12 with parent 3 selects 12, then 3, and raises only (3, true).
Platform::Task<> SphereBarScript::ChangeInterest(bool active) {
  const auto self = shared_from_this();
  const auto lock = co_await changes_->LockAsync();
  const auto role = AppManager::Members()->Current();
  const auto sphereID = sphereID_;
  std::vector<std::int64_t> changed;
  if (active) {
    co_await Extensions::SelectSphere(role, sphereID, {});
    for (const auto& parent : AppManager::Spheres()->GetParentSpheres(sphereID)) changed.push_back(parent->RowID());
    for (const auto id : changed) co_await Extensions::SelectSphere(role, id, {});
  } else {
    co_await DeselectSphere(role, sphereID);
    for (const auto& child : AppManager::Spheres()->GetChildSpheres(sphereID)) changed.push_back(child->RowID());
    for (const auto id : changed) co_await DeselectSphere(role, id);
  }
  // The bar may be destroyed during the awaits; the rows are changed by then, but nothing is
  // reported.
  if (!Exists()) co_return;
  for (const auto id : changed) onChangeSphereInterest_.Raise(id, active);
}

// A sphere for which no row is found needs no server step. ChangeInterest still reports such a
// child as off.
Platform::Task<> SphereBarScript::DeselectSphere(RolePtr role, std::int64_t sphereID) {
  const auto found = co_await Extensions::TryGetSphere(std::move(role), sphereID);
  if (!found) co_return;
  const auto client = AppManager::Database()->Client();
  co_await Client::PermissionUtils::Deactivate(*client, found.value, Client::DbStatusMasterKeys::NotInterested);
}

// Holds the bar weakly during the load, so a slow icon does not keep a closed screen's bar alive.
// Without an icon the symbols keep the template's sprite.
Platform::Task<> SphereBarScript::LoadIcon(std::weak_ptr<SphereBarScript> bar, std::int64_t sphereID) {
  const auto node = AppManager::Spheres()->GetNode(sphereID);
  const auto icon = co_await node->GetIcon();
  const auto self = bar.lock();
  if (!icon || !self || !self->Exists()) co_return;
  for (const auto& symbol : self->symbols)
    if (symbol && symbol->Exists()) symbol->SetSprite(icon);
}

void SphereBarScript::OnInfoClicked() {
  const auto sphere = AppManager::Spheres()->Item(sphereID_);
  const auto extraInfo = Platform::Format("SphereID: {0}", sphereID_);
  AppManager::Popups()->Show<Popups::DescPopupScript>()->Initialize(sphere->Name().value_or(""), extraInfo, sphere,
                                                                    Popups::EditRights::Admin);
}

}  // namespace Kelvora::App::UI

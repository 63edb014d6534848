// SphereBarScript: an openable bar that stands for one sphere (name, icon, colour) with a toggle
// that says whether the signed-in member is interested in it. Switching the toggle on selects the
// sphere for the member, then its parents; switching it off deselects the sphere (status
// NotInterested), then its children. The bar reports each other sphere it changed through
// OnChangeSphereInterest, so the view that holds it can bring those bars into step.
//
//   bar->Initialize(sphere);                              // look follows the toggle from here on
//   bar->OnChangeSphereInterest().Subscribe([](std::int64_t id, bool on) { ... });
//   bar->InterestedToggle()->SetIsOn(true);               // the member's change: server steps
//   bar->SetInterestedWithoutNotify(true);                // a value read from rows: look only
//
// The interested look: the bar in the sphere colour times Settings::SphereBarColorMult, the
// toggle's normal colour the sphere colour and its check graphic shown; the other look: the
// template's bar colour, the highlighted colour the sphere colour and the background shown. A
// toggle that is not interactable only shows its value. One bar's changes run one after another
// (a quick on-off waits for the on's server steps), so the member's rows end as the toggle
// shows. A failing server step (or icon load) ends that change with the look kept and reaches
// the unhandled-failure sink; OnChangeSphereInterest is raised only after every step succeeded.
// Thread rule: main thread only; the changes resume there. Ownership: a component of the bar's
// object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/OpenableBarScript.h"
#include "Platform/Async/AsyncMutex.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/UI/Color.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::Client::Tables {
class DbMemberRoleMaster;
class DbSphereMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App::UI {

class SphereBarScript : public OpenableBarScript {
 public:
  using SpherePtr = std::shared_ptr<Client::Tables::DbSphereMaster>;

  // Template parts.
  std::shared_ptr<KVText> nameText;
  std::vector<std::shared_ptr<Platform::Image>> symbols;
  std::shared_ptr<Platform::Toggle> interestedToggle;

  [[nodiscard]] std::int64_t SphereID() const noexcept { return sphereID_; }
  [[nodiscard]] const std::shared_ptr<Platform::Toggle>& InterestedToggle() const noexcept { return interestedToggle; }
  // (sphere id, interested) for each other sphere a change of this bar selected or deselected.
  [[nodiscard]] Platform::ControlEvent<std::int64_t, bool>& OnChangeSphereInterest() noexcept {
    return onChangeSphereInterest_;
  }

  virtual void Initialize(SpherePtr sphere);
  // Sets the toggle and the look to a stored value without any server step or report.
  void SetInterestedWithoutNotify(bool interested);
  // The info control's action: the sphere's descriptions, editable in administrator mode.
  void OnInfoClicked();

 protected:
  SphereBarScript() = default;
  SphereBarScript(const SphereBarScript&) = default;

  void RemapReferences(const Platform::ReferenceMap& map) override {
    OpenableBarScript::RemapReferences(map);
    map.Remap(nameText, symbols, interestedToggle, barImage_, activeGraphic_, inactiveGraphic_,
              onChangeSphereInterest_);
  }

 private:
  using RolePtr = std::shared_ptr<Client::Tables::DbMemberRoleMaster>;

  void ShowLook(bool active);
  void OnToggled(bool active);
  [[nodiscard]] Platform::Task<> ChangeInterest(bool active);
  [[nodiscard]] static Platform::Task<> DeselectSphere(RolePtr role, std::int64_t sphereID);
  [[nodiscard]] static Platform::Task<> LoadIcon(std::weak_ptr<SphereBarScript> bar, std::int64_t sphereID);

  std::int64_t sphereID_ = -1;
  std::shared_ptr<Platform::Image> barImage_;
  Platform::Color activeColor_;
  Platform::Color inactiveColor_;
  Platform::ColorBlock activeColors_;
  Platform::ColorBlock inactiveColors_;
  std::shared_ptr<Platform::Graphic> activeGraphic_;
  std::shared_ptr<Platform::Graphic> inactiveGraphic_;
  Platform::ControlEvent<std::int64_t, bool> onChangeSphereInterest_;
  Platform::NotCopied<Platform::Subscription> toggleToken_;
  // One change at a time, in the order the toggle changed.
  Platform::NotCopied<Platform::AsyncMutex> changes_;
};

}  // namespace Kelvora::App::UI

/*
 * Builds one main bar for each primary sphere that passes the subclass's test, in the order of the
 * manager's list. Each test and each set-up is awaited before the next sphere is looked at. Bars
 * are filed by sphere ID, and that map links them later: an interest change reported by one bar is
 * looked up there and passed to the toggles filed under the same ID.
 */
#include "Kelvora.App/UI/SpheresViewScript.h"

#include <utility>

#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI {

Platform::Task<> SpheresViewScript::CreateBars() {
  if (!contentTransform || !sphereBarTemplate)
    throw Platform::InvalidOperationException("The spheres view needs its content and bar template.");
  const Platform::ObjectHandle<SpheresViewScript> self(std::static_pointer_cast<SpheresViewScript>(shared_from_this()));
  // A copy: the manager's list may change while the tests are awaited.
  const auto primaries = AppManager::Spheres()->PrimarySpheres();
  for (const auto& sphere : primaries) {
    auto test = ShowPrimarySphere(sphere);
    const bool shown = co_await std::move(test);
    // The view may have been destroyed during the test; then no bar is made and the loop ends.
    const auto view = self.Get();
    if (!view) co_return;
    if (!shown) continue;
    auto bar = CloneTemplate(view->sphereBarTemplate, view->contentTransform->Owner());
    // The sphere goes in first, because AddBar files the bar under its SphereID.
    bar->Initialize(sphere);
    view->AddBar(bar);
    auto setup = view->SetupSphereBar(bar);
    co_await std::move(setup);
  }
}

void SpheresViewScript::AddBar(const std::shared_ptr<SphereBarScript>& bar) {
  if (!bar) throw Platform::ArgumentNullException("bar");
  (*bars_)[bar->SphereID()].push_back(bar);
  // The view holds the bars and their events hold this handler, so a strong pointer here would
  // close a ring that keeps the view alive.
  const std::weak_ptr<SpheresViewScript> weak = std::static_pointer_cast<SpheresViewScript>(shared_from_this());
  barTokens_->push_back(bar->OnChangeSphereInterest().Subscribe([weak](std::int64_t sphereID, bool interested) {
    if (const auto view = weak.lock(); view && view->Exists()) view->KeepInStep(sphereID, interested);
  }));
}

void SpheresViewScript::KeepInStep(std::int64_t sphereID, bool interested) {
  const auto found = bars_->find(sphereID);
  if (found == bars_->end()) return;
  // A copy: a toggle's change may file further bars.
  const auto list = found->second;
  // Bars destroyed since they were filed are still in the list, so each is checked before its
  // toggle is set.
  for (const auto& bar : list)
    if (bar->Exists() && bar->InterestedToggle()) bar->InterestedToggle()->SetIsOn(interested);
}

}  // namespace Kelvora::App::UI

/*
 * Creates sub-bars for child spheres by cloning the template into the bar's content and
 * initialising each copy with its child. Initialize only forwards the base's first-opening event
 * with the main bar as argument; populating is left to the host. Neither Populate looks for
 * existing sub-bars, so a second call adds a second set.
 */
#include "Kelvora.App/UI/MainSphereBarScript.h"

#include <utility>

#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::UI {

void MainSphereBarScript::Initialize(SpherePtr sphere) {
  SphereBarScript::Initialize(std::move(sphere));
  // The token belongs to this script, so a strong pointer in the callback would keep the bar
  // alive.
  const std::weak_ptr<MainSphereBarScript> weak = std::static_pointer_cast<MainSphereBarScript>(shared_from_this());
  *firstOpenToken_ = OpenableBarScript::OnFirstOpen().Subscribe([weak](const BarPtr&) {
    if (const auto self = weak.lock()) self->onMainFirstOpen_.Raise(self);
  });
}

std::shared_ptr<SubSphereBarScript> MainSphereBarScript::AddSubBar(const SpherePtr& child) {
  if (!viewWindow) throw Platform::InvalidOperationException("The main sphere bar has no content to hold sub-bars.");
  auto subBar = CloneTemplate(subSphereBarTemplate, viewWindow->Owner());
  subBar->Initialize(child);
  return subBar;
}

MainSphereBarScript::SubList MainSphereBarScript::Populate() {
  SubList subBars;
  for (const auto& child : AppManager::Spheres()->GetChildSpheres(SphereID())) subBars.push_back(AddSubBar(child));
  return subBars;
}

Platform::Task<MainSphereBarScript::SubList> MainSphereBarScript::Populate(SphereTest showSphereTest) {
  if (!showSphereTest) throw Platform::ArgumentNullException("showSphereTest");
  const auto self = shared_from_this();
  SubList subBars;
  // A local copy, so the loop keeps its own list while the tests are awaited.
  const auto children = AppManager::Spheres()->GetChildSpheres(SphereID());
  for (const auto& child : children) {
    const bool shown = co_await showSphereTest(child);
    // The bar may be destroyed during a test; the sub-bars made so far are still returned.
    if (!Exists()) break;
    if (shown) subBars.push_back(AddSubBar(child));
  }
  co_return subBars;
}

}  // namespace Kelvora::App::UI

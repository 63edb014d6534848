/*
 * Fills the sphere bars step by step, as the member opens them. SetupSphereBar prepares a main
 * bar, whose first opening runs OnFirstOpenMainBar to make the sub-bars; a sub-bar's first opening
 * runs LoadMembers. The openings start tasks nobody awaits, so the code tests after awaits whether
 * the screen or the bar still exists. The subscriptions behind them live in openTokens_ until
 * OnDestroy.
 */
#include "Kelvora.App.Screens/LC/LCExpandSpheresScreenScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Utilities.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::Screens::LC {

using Client::Tables::DbMemberSpheres;
using UI::MainSphereBarScript;
using UI::SubSphereBarScript;

namespace {

// The stored value on the bar's toggle, without the interest change it would start.
void ShowSelected(UI::SphereBarScript& bar, bool selected) { bar.SetInterestedWithoutNotify(selected); }

}  // namespace

Platform::Task<> LCExpandSpheresScreenScript::OnScreenLoaded(const Data::Args&) { return CreateBars(); }

// Accepts whatever sphere it is given, so no primary sphere is held back here.
Platform::Task<bool> LCExpandSpheresScreenScript::ShowPrimarySphere(SpherePtr) {
  return Platform::Task<bool>::FromResult(true);
}

Platform::Task<bool> LCExpandSpheresScreenScript::GetSphereSelected(std::int64_t sphereID) {
  auto lookup = Extensions::TryGetSphere(AppManager::Members()->Current(), sphereID);
  const auto row = co_await std::move(lookup);
  // No row and a row with another status both count as not selected.
  co_return row && row.value->Status() == Client::DbStatusMasterKeys::Active;
}

Platform::Task<> LCExpandSpheresScreenScript::SetupSphereBar(std::shared_ptr<MainSphereBarScript> mainSphereBar) {
  const Platform::ObjectHandle<LCExpandSpheresScreenScript> self(
      std::static_pointer_cast<LCExpandSpheresScreenScript>(shared_from_this()));
  const std::weak_ptr<LCExpandSpheresScreenScript> weak = self.Weak();
  // Subscribed before the first await, so an opening made while the row is being read is not
  // missed. The callback holds the screen weakly and also asks Exists, because a destroyed
  // component can still be held by a pointer.
  openTokens_->push_back(mainSphereBar->OnFirstOpen().Subscribe([weak](const MainSphereBarScript::MainPtr& bar) {
    if (const auto screen = weak.lock(); screen && screen->Exists()) Platform::Forget(screen->OnFirstOpenMainBar(bar));
  }));
  auto reading = GetSphereSelected(mainSphereBar->SphereID());
  const bool selected = co_await std::move(reading);
  // Screen and bar are tested separately, as either can go during the read.
  if (!self.Exists() || !mainSphereBar->Exists()) co_return;
  ShowSelected(*mainSphereBar, selected);
}

Platform::Task<> LCExpandSpheresScreenScript::OnFirstOpenMainBar(std::shared_ptr<MainSphereBarScript> mainBar) {
  const Platform::ObjectHandle<LCExpandSpheresScreenScript> self(
      std::static_pointer_cast<LCExpandSpheresScreenScript>(shared_from_this()));
  const auto subBars = mainBar->Populate();
  const auto mainSphereID = mainBar->SphereID();
  // Every sub-bar is filed and can load its members before any row is read.
  for (const auto& subBar : subBars) {
    AddBar(subBar);
    // Captures only the main sphere's ID: LoadMembers is static and works on the bar alone, so it
    // needs no screen.
    openTokens_->push_back(subBar->OnFirstOpen().Subscribe([mainSphereID](const SubSphereBarScript::SubPtr& bar) {
      Platform::Forget(LoadMembers(bar, mainSphereID));
    }));
  }
  // Rows are read one after another. A destroyed screen ends the loop, while a destroyed sub-bar
  // only loses its own turn.
  for (const auto& subBar : subBars) {
    auto reading = GetSphereSelected(subBar->SphereID());
    const bool selected = co_await std::move(reading);
    if (!self.Exists()) co_return;
    if (subBar->Exists()) ShowSelected(*subBar, selected);
  }
}

// Searches the active members of the sub-sphere, filters the result and hands it to the bar,
// giving up after either step if the bar is gone.
Platform::Task<> LCExpandSpheresScreenScript::LoadMembers(std::shared_ptr<SubSphereBarScript> subBar,
                                                          std::int64_t mainSphereID) {
  const auto subSphereID = subBar->SphereID();
  const auto query = DbMemberSpheres::GetParentCondition() &
                     Client::Condition::Make(DbMemberSpheres::SphereIDColumn(),
                                             Client::Utilities::ToSqlString(subSphereID), Client::ConditionOp::Equal);
  auto searching = AppManager::Members()->SearchActiveMembers(query);
  auto records = co_await std::move(searching);
  if (!subBar->Exists()) co_return;
  auto filtering = Extensions::Filter(std::move(records));
  auto results = co_await std::move(filtering);
  if (!subBar->Exists()) co_return;
  // Both IDs are copied into the callback, as it may run when this coroutine's locals are gone.
  auto showing = subBar->SetMembers(std::move(results), [mainSphereID, subSphereID](const SubSphereBarScript::TilePtr& tile) {
    tile->AddConnectionListener(mainSphereID, subSphereID);
  });
  co_await std::move(showing);
}

}  // namespace Kelvora::App::Screens::LC

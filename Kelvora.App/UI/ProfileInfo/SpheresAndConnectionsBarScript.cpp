/*
 * Fills the spheres section in three steps, each started by the first opening of the level above:
 * main bars, their sub-bars, then the member tiles. Initialize sets displayRole and starts
 * CreateBars; ShowPrimarySphere decides which spheres get a bar, and SetupSphereBar shows the
 * stored interest and adds the handler for the next level. The subscriptions gather in
 * openTokens_. Handlers hold the section weakly, and the coroutines check after waiting that the
 * section and the bar still exist.
 */
#include "Kelvora.App/UI/ProfileInfo/SpheresAndConnectionsBarScript.h"

#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::ProfileInfo {

namespace {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberSpheres;

// A missing list counts the same as an empty one.
bool HasConnections(const DbMemberSpheres& row) {
  const auto& list = row.ConnectionMRIDList();
  return list && list->Count() > 0;
}

bool IsActiveRow(const DbMemberSpheres& row) { return row.Status() == Client::DbStatusMasterKeys::Active; }

}  // namespace

// Not a coroutine, so a null role throws at the call itself and not through the task. displayRole
// has to be set before CreateBars, because the overrides below read it.
Platform::Task<> SpheresAndConnectionsBarScript::Initialize(std::shared_ptr<Client::Tables::DbMemberData>,
                                                            RolePtr role) {
  if (!role) throw Platform::ArgumentNullException("role");
  displayRole = std::move(role);
  return CreateBars();
}

// A sphere without a row for this role is left out. A row that is not Active still counts while it
// has connections: with two connections the result is true, with none it is false.
Platform::Task<bool> SpheresAndConnectionsBarScript::ShowPrimarySphere(SpherePtr sphere) {
  const auto row = co_await Extensions::TryGetSphere(displayRole, sphere->RowID());
  co_return row && (HasConnections(*row.value) || IsActiveRow(*row.value));
}

void SpheresAndConnectionsBarScript::ShowInterest(SphereBarScript& bar, bool interested) const {
  if (const auto& toggle = bar.InterestedToggle()) toggle->SetInteractable(IsOwnProfile(displayRole));
  // The stored value only: showing a profile writes nothing; a user change runs the cascade.
  bar.SetInterestedWithoutNotify(interested);
}

Platform::Task<> SpheresAndConnectionsBarScript::SetupSphereBar(std::shared_ptr<MainSphereBarScript> mainSphereBar) {
  if (noneMessage && noneMessage->Exists() && noneMessage->ActiveSelf()) noneMessage->SetActive(false);
  const Platform::ObjectHandle<SpheresAndConnectionsBarScript> self(
      std::static_pointer_cast<SpheresAndConnectionsBarScript>(shared_from_this()));
  const auto row = co_await Extensions::TryGetSphere(displayRole, mainSphereBar->SphereID());
  const auto view = self.Get();
  // Either one may have been destroyed during the lookup, independently of the other.
  if (!view || !mainSphereBar->Exists()) co_return;
  view->ShowInterest(*mainSphereBar, row && IsActiveRow(*row.value));
  // The handler is stored with the bar; a strong pointer in it would keep the section alive.
  const std::weak_ptr<SpheresAndConnectionsBarScript> weak = view;
  view->openTokens_->push_back(mainSphereBar->OnFirstOpen().Subscribe([weak](const MainSphereBarScript::MainPtr& bar) {
    if (const auto owner = weak.lock(); owner && owner->Exists()) Platform::Forget(owner->OnFirstOpenMainBar(bar));
  }));
}

// Sub-bars are set up one at a time. If the section or a sub-bar disappears midway, the loop ends
// and the bars already set up stay as they are.
Platform::Task<> SpheresAndConnectionsBarScript::OnFirstOpenMainBar(std::shared_ptr<MainSphereBarScript> mainBar) {
  const Platform::ObjectHandle<SpheresAndConnectionsBarScript> self(
      std::static_pointer_cast<SpheresAndConnectionsBarScript>(shared_from_this()));
  const std::weak_ptr<SpheresAndConnectionsBarScript> weak = self.Weak();
  // Passes on the task of ShowPrimarySphere and is no coroutine itself, so nothing reads the
  // lambda's capture after a wait. Once the section is gone the answer is false.
  MainSphereBarScript::SphereTest test = [weak](SpherePtr sphere) -> Platform::Task<bool> {
    const auto owner = weak.lock();
    if (!owner) return Platform::Task<bool>::FromResult(false);
    return owner->ShowPrimarySphere(std::move(sphere));
  };
  auto populate = mainBar->Populate(std::move(test));
  const auto subBars = co_await std::move(populate);
  const auto mainSphereID = mainBar->SphereID();
  for (const auto& subBar : subBars) {
    auto view = self.Get();
    if (!view || !subBar->Exists()) co_return;
    view->AddBar(subBar);
    // Closed until its row is read: its first opening needs the handler the set-up adds.
    subBar->SetInteractable(false);
    // The lookup starts while the section is held; the reference is then released for the wait and
    // taken again afterwards.
    auto lookup = Extensions::TryGetSphere(view->displayRole, subBar->SphereID());
    view.reset();
    const auto row = co_await std::move(lookup);
    view = self.Get();
    if (!view || !subBar->Exists()) co_return;
    // Opening and interest are separate. An Active row without connections shows its toggle on but
    // stays closed; a row that is not Active but has connections shows it off and can be opened.
    const bool opens = row && HasConnections(*row.value);
    subBar->SetInteractable(opens);
    view->ShowInterest(*subBar, row && IsActiveRow(*row.value));
    // A bar that cannot be opened needs no handler.
    if (!opens) continue;
    const std::weak_ptr<SpheresAndConnectionsBarScript> owner = view;
    view->openTokens_->push_back(
        subBar->OnFirstOpen().Subscribe([owner, mainSphereID](const SubSphereBarScript::SubPtr& bar) {
          if (const auto section = owner.lock(); section && section->Exists())
            Platform::Forget(section->OnFirstOpenSubBar(bar, mainSphereID));
        }));
  }
}

Platform::Task<> SpheresAndConnectionsBarScript::OnFirstOpenSubBar(std::shared_ptr<SubSphereBarScript> subBar,
                                                                   std::int64_t mainSphereID) {
  const Platform::ObjectHandle<SpheresAndConnectionsBarScript> self(
      std::static_pointer_cast<SpheresAndConnectionsBarScript>(shared_from_this()));
  // Held locally, so the steps after a wait do not depend on the section's field.
  const auto role = displayRole;
  const auto subSphereID = subBar->SphereID();
  const auto index = co_await role->MemberSpheresBySphere()->GetAll();
  std::shared_ptr<DbMemberSpheres> row;
  std::vector<std::int64_t> ids;
  // Without a row or a list, ids stays empty and the search still runs with it.
  if (index->TryGetValue(subSphereID, row) && row->ConnectionMRIDList()) ids = row->ConnectionMRIDList()->Snapshot();
  const auto records = co_await AppManager::Members()->SearchMembers(std::move(ids));
  auto results = co_await Extensions::Filter(records);
  if (!self.Exists() || !subBar->Exists()) co_return;
  // Members are compared, not roles, so a tile for another role of the signed-in member is
  // recognised too.
  const auto me = DbMemberRoleMaster::GetMember(AppManager::Members()->Current()->MemberRoleID());
  // Runs for a tile during SetMembers and captures plain values only, so it needs neither the
  // section nor the sub-bar. A tile without a result takes the connection branch.
  auto setup = [me, mainSphereID, subSphereID](const SubSphereBarScript::TilePtr& tile) {
    if (tile->Result && DbMemberRoleMaster::GetMember(tile->Result->ID()) == me) {
      tile->AddOnClick(&PersonIcons::MemberIconScript::LoadMyProfile);
    } else {
      tile->AddConnectionListener(mainSphereID, subSphereID);
    }
  };
  auto show = subBar->SetMembers(std::move(results), std::move(setup));
  co_await std::move(show);
}

}  // namespace Kelvora::App::UI::ProfileInfo

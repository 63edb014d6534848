/*
 * Refreshes the shown role, displays the tagline, then arms the bars so that a section loads only
 * when its bar is first opened. The first-open handler finds the section through its interface and
 * starts LoadSection without waiting for it, so sections load independently of each other. After
 * each wait Initialize fetches the view again through its handle, because the view may have been
 * destroyed meanwhile.
 */
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoViewScript.h"

#include <utility>

#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/ProfileInfo/IProfileInfoBar.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::UI::ProfileInfo {

namespace {

// One section's load under the loading indicator; a failure of the section, even one raised
// before its task exists, ends up in the returned task.
Platform::Task<> LoadSection(std::shared_ptr<IProfileInfoBar> section,
                             std::shared_ptr<Client::Tables::DbMemberData> data,
                             std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) {
  auto load = section->Initialize(std::move(data), std::move(role));
  co_await AppManager::Popups()->ShowLoading(std::move(load), true);
}

}  // namespace

Platform::Task<> ProfileInfoViewScript::Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                                   std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) {
  if (!role) throw Platform::ArgumentNullException("role");
  const Platform::ObjectHandle<ProfileInfoViewScript> self(
      std::static_pointer_cast<ProfileInfoViewScript>(shared_from_this()));
  // Refreshed before anything is shown: the tagline and the sections read this same role object.
  co_await AppManager::Database()->Client()->Update(role, 0);
  auto view = self.Get();
  if (!view) co_return;
  if (view->taglineField) {
    // Another member's tagline is shown, never stored into that member's role.
    if (!IsOwnProfile(role)) view->taglineField->Field()->SetReadOnly(true);
    view->taglineField->SetMember(data, role);
    auto display = view->taglineField->Display();
    // The display task is already running, so the strong reference is dropped and the wait does
    // not keep the view alive.
    view.reset();
    co_await std::move(display);
    view = self.Get();
    if (!view) co_return;
  }
  for (const auto& bar : view->bars) {
    if (!bar) continue;
    // The handler captures the data and the role but not the view. The subscription is kept with
    // the view and is not carried over to a clone.
    view->barTokens_->push_back(bar->OnFirstOpen().Subscribe(
        [data, role](const OpenableBarScript::BarPtr& opened) {
          const auto section = opened->Owner()->GetComponent<IProfileInfoBar>();
          if (!section) throw Platform::InvalidOperationException("A profile bar has no IProfileInfoBar.");
          Platform::Forget(LoadSection(section, data, role));
        }));
  }
  // The tagline may have changed the space its row needs.
  if (const auto rect = view->GetComponent<Platform::RectTransform>()) rect->MarkLayoutForRebuild();
}

}  // namespace Kelvora::App::UI::ProfileInfo

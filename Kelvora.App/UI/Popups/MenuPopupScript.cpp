/*
 * Connects the menu entries to screen loads and builds the about box from a field row. Initialize
 * wires the close button, ties the update button to its screen or hides it, and hides the exit
 * button. The screen entries go through Load, which starts the change without waiting for it. The
 * about entry starts ShowAbout in the same way, so its exceptions end up in the task and not in
 * the click handler.
 */
#include "Kelvora.App/UI/Popups/MenuPopupScript.h"

#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::UI::Popups {
namespace {

void Load(ScreenName screen) { Platform::Forget(AppManager::Screens()->LoadScreen(screen)); }

}  // namespace

void MenuPopupScript::Initialize() {
  PopupBaseScript::Initialize(true);
  std::weak_ptr<MenuPopupScript> self = std::static_pointer_cast<MenuPopupScript>(shared_from_this());
  // The order of buttons in the tree decides this: one placed ahead of the close button would
  // close the menu instead.
  if (const auto closeButton = Owner()->GetComponentInChildren<Platform::Button>(true)) {
    closeToken_ = closeButton->OnClick().Subscribe([self] {
      if (const auto menu = self.lock()) menu->Close();
    });
    Platform::EventSystem::SetSelectedGameObject(closeButton->Owner());
  }
  if (updateButton) {
    // Read once per Initialize, so an update found while the menu is open does not bring the
    // button back.
    if (Settings::UpdateNeed() == UpdateNeed::Available)
      updateToken_ = updateButton->OnClick().Subscribe([] { Load(ScreenName::UpdateAvailable); });
    else if (const auto object = updateButton->Owner())
      object->SetActive(false);
  }
  if (exitButton)
    if (const auto object = exitButton->Owner()) object->SetActive(false);
}

void MenuPopupScript::OnLCClicked() { Load(ScreenName::LCHome); }
void MenuPopupScript::OnLWClicked() { Load(ScreenName::LWHome); }
void MenuPopupScript::OnProfileClicked() { Load(ScreenName::MyProfile); }

void MenuPopupScript::OnAdminSpheresClicked() {
  // The mode is asked at the click, not when the menu opens, so a change in between counts.
  if (AppManager::Members()->AdminMode()) Load(ScreenName::SphereManager);
}

void MenuPopupScript::OnSignOutClicked() {
  // Signing out is called before Main begins to load.
  AppManager::Members()->SignOut();
  Load(ScreenName::Main);
}

void MenuPopupScript::OnAboutClicked(std::shared_ptr<FieldScript> buttonField) {
  Platform::Forget(ShowAbout(std::move(buttonField)));
}

// Static, with its argument by value: the work may outlast the menu, so it uses no member, and the
// coroutine holds the field across its awaits.
Platform::Task<> MenuPopupScript::ShowAbout(std::shared_ptr<FieldScript> buttonField) {
  if (!buttonField) throw Platform::ArgumentNullException("buttonField");
  const auto row = co_await buttonField->GetField();
  if (!row) throw Platform::InvalidOperationException("The about button has no field row.");
  const std::string version = Platform::ServiceLocator::GetAppEnvironment()->Version();
  // A named function and text, not temporaries of the await expression.
  const Utilities::ReplaceFunc replace = [version](const TagMatch& tag, const std::vector<std::string>&) {
    // The version is already known, so the task is complete from the start; a false result stands
    // for a tag with no replacement.
    return Platform::Task<Data::TryResult<std::string>>::FromResult(
        tag.Name == "Version" ? Data::TryResult<std::string>(version) : Data::TryResult<std::string>(false));
  };
  std::string about = row->Value2().value_or("");
  auto replacing = Utilities::ReplaceTags(std::move(about), replace);
  const auto text = co_await std::move(replacing);
  AppManager::Popups()->Show<MessagePopupScript>()->Initialize(row->Value1().value_or(""), text);
}

}  // namespace Kelvora::App::UI::Popups

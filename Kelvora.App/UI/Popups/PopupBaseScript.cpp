#include "Kelvora.App/UI/Popups/PopupBaseScript.h"

#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::Popups {
namespace {

// The screen's back-button availability saved by the first popup of an empty list.
bool savedBackButtonAvailable = false;

}  // namespace

PopupBaseScript::List& PopupBaseScript::Popups() {
  static List popups;
  return popups;
}

void PopupBaseScript::Initialize(bool canBackOut) {
  auto canvas = GetComponent<Platform::Canvas>();
  if (!canvas)
    throw Platform::InvalidOperationException(Platform::Format("The popup {0} has no canvas on its object.", Path()));
  auto screens = AppManager::Screens();
  auto& popups = Popups();
  if (node_) popups.erase(*node_);  // a second Initialize moves it to the front
  canvas_ = std::move(canvas);
  int order = Settings::PopupBaseSortingOrder;
  if (popups.empty()) {
    savedBackButtonAvailable = screens->BackButtonAvailable();
  } else {
    order = popups.back()->canvas_->SortingOrder() + Settings::PopupSortSpacing;
  }
  canvas_->SetSortingOrder(order);
  node_ = popups.insert(popups.end(), std::static_pointer_cast<PopupBaseScript>(shared_from_this()));
  screens->SetBackButtonAvailable(canBackOut);
}

void PopupBaseScript::MoveToFront() {
  auto& popups = Popups();
  if (!node_ || std::next(*node_) == popups.end()) return;
  popups.splice(popups.end(), popups, *node_);
  int order = Settings::PopupBaseSortingOrder;
  for (const auto& popup : popups) {
    popup->canvas_->SetSortingOrder(order);
    order += Settings::PopupSortSpacing;
  }
}

void PopupBaseScript::Close() { Platform::Destroy(Owner()); }

bool PopupBaseScript::OnGoBack() {
  Close();
  return false;
}

Platform::Task<bool> PopupBaseScript::OnScreenCleanup(ScreenName, bool onGoBack) {
  // A popup on its way out (a move started by its own close handler) holds nothing back.
  const auto owner = Owner();
  if (!owner || owner->IsDestroyRequested()) return Platform::Task<bool>::FromResult(true);
  return Platform::Task<bool>::FromResult(onGoBack ? OnGoBack() : true);
}

std::vector<std::shared_ptr<PopupBaseScript>> PopupBaseScript::CurrentPopups() {
  const auto& popups = Popups();
  return {popups.begin(), popups.end()};
}

void PopupBaseScript::OnDestroy() {
  if (!node_) return;
  auto& popups = Popups();
  popups.erase(*node_);
  node_.reset();
  // Without an application object (its tests, the app's shutdown) there is no flag to restore.
  if (popups.empty() && AppManager::HasScreens())
    AppManager::Screens()->SetBackButtonAvailable(savedBackButtonAvailable);
}

}  // namespace Kelvora::App::UI::Popups

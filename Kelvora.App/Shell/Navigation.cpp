// AppManager's navigation: the moves between screens, the back stack and the scene-loaded step.
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <iterator>
#include <limits>
#include <utility>

#include "Kelvora.App/Data/RowCacheManager.h"
#include "Kelvora.App/Data/ScreenReturnData.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/AppManagerUpdater.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App {
namespace {

// Continues on the main thread: at once there, otherwise on its queue's next turn.
struct OnMainThread {
  [[nodiscard]] bool await_ready() const noexcept { return Platform::MainThread::IsCurrent(); }
  void await_suspend(std::coroutine_handle<> coroutine) const {
    Platform::MainThreadQueue::Instance().PostResume(coroutine);
  }
  void await_resume() const noexcept {}
};

// The drawing order of a popup: its canvas's sort order (the lowest when it has none).
int SortOrderOf(const UI::Popups::PopupBaseScript& popup) {
  const auto canvas = popup.GetCanvas() ? popup.GetCanvas() : popup.GetComponent<Platform::Canvas>();
  return canvas ? canvas->SortingOrder() : std::numeric_limits<int>::min();
}

// Reorders the open popups among the places they hold in the handler list (sorted by layer),
// so that within a layer the front-most popup (the highest sort order) is asked first: Back
// closes the popup on top. The other handlers keep their places.
void FrontPopupsFirst(std::vector<std::shared_ptr<IScreenCleanupHandler>>& handlers) {
  std::vector<std::size_t> places;
  std::vector<std::shared_ptr<UI::Popups::PopupBaseScript>> popups;
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    if (auto popup = std::dynamic_pointer_cast<UI::Popups::PopupBaseScript>(handlers[i])) {
      places.push_back(i);
      popups.push_back(std::move(popup));
    }
  }
  std::ranges::stable_sort(popups, [](const auto& a, const auto& b) {
    if (a->Layer() != b->Layer()) return a->Layer() < b->Layer();
    return SortOrderOf(*a) > SortOrderOf(*b);
  });
  for (std::size_t i = 0; i < places.size(); ++i) handlers[places[i]] = popups[i];
}

// How long closing the app waits for the database client's writes in flight, and how often it looks.
constexpr auto kCloseWait = std::chrono::seconds(10);
constexpr auto kClosePoll = std::chrono::milliseconds(10);

}  // namespace

void AppManager::AddScreenLoadSendData(std::vector<Data::Arg> data) {
  for (auto& item : data) onScreenLoadSendData_.push_back(std::move(item));
}

AppManager::Updater& AppManager::TheUpdater() const {
  const auto updater = managerObject_ ? managerObject_->GetComponent<Updater>() : nullptr;
  if (!updater) throw Platform::InvalidOperationException("The application manager has no kept Manager object.");
  return *updater;
}

Platform::Task<> AppManager::LoadScreen(ScreenName screen, std::vector<Data::Arg> sendData) {
  co_await LoadScreen(screen, false, std::move(sendData));
}

Platform::Task<> AppManager::LoadScreen(ScreenName screen, ScreenName goBackOverride, std::vector<Data::Arg> sendData) {
  const bool loaded = co_await LoadScreen(screen, false, std::move(sendData));
  if (!loaded) co_return;
  while (!previousScreens_.empty() && previousScreens_.back().Name != goBackOverride) previousScreens_.pop_back();
  if (previousScreens_.empty()) previousScreens_.emplace_back(goBackOverride);
}

Platform::Task<bool> AppManager::LoadScreen(ScreenName screen, bool onGoBack, std::vector<Data::Arg> sendData) {
  co_await OnMainThread{};
  if (screen == ScreenName::CloseApplication) {
    co_await CloseApplication();
    co_return false;
  }

  // The cleanup under the loading indicator, which stays up through the scene load. What the
  // cleanup adds to the pending arguments belongs to this move only: a move that does not
  // happen drops it.
  const auto popups = Popups();
  const auto pendingBefore = onScreenLoadSendData_.size();
  const auto takeAdded = [this, pendingBefore] {
    const auto from = std::min(pendingBefore, onScreenLoadSendData_.size());
    std::vector<Data::Arg> added(onScreenLoadSendData_.begin() + static_cast<std::ptrdiff_t>(from),
                                 onScreenLoadSendData_.end());
    onScreenLoadSendData_.resize(from);
    return added;
  };
  bool mayLeave = false;
  std::exception_ptr failure;
  try {
    mayLeave = co_await popups->ShowLoading(Cleanup(screen, onGoBack), false);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure || !mayLeave) {
    popups->ForceHideLoading();
    (void)takeAdded();
    if (failure) std::rethrow_exception(failure);
    co_return false;
  }

  if (screen != ScreenName::UpdateAvailable) {
    auto added = takeAdded();
    const bool stopped = co_await CheckForUpdateOrMaintenance();
    if (stopped) co_return false;
    AddScreenLoadSendData(std::move(added));
  }

  onScreenLoadSendData_.insert(onScreenLoadSendData_.begin(), sendData.begin(), sendData.end());
  const auto previousBefore = previousScreen_;
  previousScreen_ = currentScreen_;
  previousScreens_.emplace_back(previousScreen_);
  currentScreen_ = screen;
  try {
    co_await TheUpdater().LoadScene(Platform::ToString(screen));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The scene could not load, so the screen shown stays: navigation goes back to where it
    // was, the move's arguments go, and the indicator closes. The caller gets the failure.
    currentScreen_ = previousScreen_;
    previousScreen_ = previousBefore;
    previousScreens_.pop_back();
    const auto inserted = std::min(sendData.size(), onScreenLoadSendData_.size());
    onScreenLoadSendData_.erase(onScreenLoadSendData_.begin(),
                                onScreenLoadSendData_.begin() + static_cast<std::ptrdiff_t>(inserted));
    (void)takeAdded();
    popups->ForceHideLoading();
    std::rethrow_exception(failure);
  }

  if (std::ranges::find(Settings::HomeScreens, screen) != Settings::HomeScreens.end()) {
    SetLastHomeScreen(screen);
    Data::RowCacheManager::CleanExpired();
  }
  co_return true;
}

Platform::Task<> AppManager::CloseApplication() {
  // Writes the client has in flight get a short while to reach the service.
  // Polled, so that no timer is left running once the writes are done.
  const auto client = HasDatabase() ? Database()->Client() : nullptr;
  const auto deadline = std::chrono::steady_clock::now() + kCloseWait;
  while (client && client->CurrentTasks() != 0 && std::chrono::steady_clock::now() < deadline) {
    co_await Platform::Delay(kClosePoll);
  }
  Platform::ServiceLocator::GetAppEnvironment()->Quit();
}

Platform::Task<bool> AppManager::Cleanup(ScreenName screen, bool onGoBack) {
  auto handlers = Platform::SceneManager::FindComponents<IScreenCleanupHandler>();
  handlers.insert(handlers.end(), otherCleanupHandlers_.begin(), otherCleanupHandlers_.end());
  std::ranges::stable_sort(handlers, {}, [](const auto& handler) { return handler->Layer(); });
  FrontPopupsFirst(handlers);
  for (const auto& handler : handlers) {
    const bool mayLeave = co_await handler->OnScreenCleanup(screen, onGoBack);
    if (!mayLeave) co_return false;
  }
  co_return true;
}

Platform::Task<> AppManager::OnScreenLoaded() {
  // The arguments of this move are taken at once: a move that starts while this screen's
  // handlers still run collects its own, and nothing of this one is left for it.
  std::vector<Data::Arg> pending(std::make_move_iterator(onScreenLoadSendData_.begin()),
                                 std::make_move_iterator(onScreenLoadSendData_.end()));
  onScreenLoadSendData_.clear();

  // The return data of the screen left goes into its back-stack entry, last object first.
  for (auto i = pending.size(); i-- > 0;) {
    std::shared_ptr<Data::ScreenReturnData> returnData;
    if (!pending[i].TryGet(returnData) || !returnData) continue;
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    if (!previousScreens_.empty()) {
      auto& entry = previousScreens_.back().ReturnData;
      entry.insert(entry.end(), returnData->Data.begin(), returnData->Data.end());
    }
  }

  const auto header = Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>();
  if (!header) {
    const auto scene = Platform::SceneManager::ActiveScene();
    throw Platform::InvalidOperationException(
        Platform::Format("The scene {0} has no screen header.", scene ? scene->Name() : std::string()));
  }
  screenHeader_ = header;
  backButtonAvailable_ = header->HasBackButton();
  co_await header->Initialize(CanGoBack());
  // The screen may be left while its header waits for its title's row. The scene shown then
  // belongs to the next move, whose own load runs its handlers: running them here as well would
  // start them twice.
  if (!header->Exists() || screenHeader_ != header) co_return;

  // Children first (in reverse search order), then the roots' handlers, then the managers'.
  std::vector<std::shared_ptr<IScreenLoadedHandler>> handlers;
  std::shared_ptr<Platform::GameObject> top;
  for (const auto& component : Platform::SceneManager::ComponentsInSearchOrder()) {
    const auto owner = component->Owner();
    const auto handler = std::dynamic_pointer_cast<IScreenLoadedHandler>(component);
    if (owner && !owner->Parent()) {
      if (handler) handlers.push_back(handler);
      top = owner;
    } else if (handler) {
      handlers.insert(handlers.begin(), handler);
    }
  }
  handlers.insert(handlers.end(), otherLoadHandlers_.begin(), otherLoadHandlers_.end());

  if (!handlers.empty()) {
    const Data::Args args(std::move(pending));
    std::vector<Platform::Task<>> running;
    running.reserve(handlers.size());
    for (const auto& handler : handlers) running.push_back(handler->OnScreenLoaded(args));
    co_await Popups()->ShowLoading(Platform::WhenAll(std::move(running)), true);
  }

  if (top) {
    if (const auto scroll = top->GetComponentInChildren<Platform::ScrollRect>())
      if (const auto rect = scroll->GetComponent<Platform::RectTransform>()) rect->MarkLayoutForRebuild();
  }
}

Platform::Task<> AppManager::GoBack() {
  co_await OnMainThread{};
  if (!CanGoBack()) co_return;
  std::vector<PreviousScreenData> held;
  do {
    held.push_back(std::move(previousScreens_.back()));
    previousScreens_.pop_back();
  } while (held.back().Name == currentScreen_ && !previousScreens_.empty());

  const auto restore = [this, &held] {
    while (!held.empty()) {
      previousScreens_.push_back(std::move(held.back()));
      held.pop_back();
    }
  };
  bool loaded = false;
  std::exception_ptr failure;
  try {
    loaded = co_await LoadScreen(held.back().Name, true, held.back().ReturnData);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure || !loaded) {
    restore();
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  // The entry the load pushed for the screen just left goes too: Back leaves no trace of it.
  if (!previousScreens_.empty()) previousScreens_.pop_back();
}

Platform::Task<> AppManager::FrameStep() {
  if (Platform::Input::BackDown()) co_await GoBack();
}

}  // namespace Kelvora::App

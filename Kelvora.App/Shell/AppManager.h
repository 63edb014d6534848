// AppManager: the application's single object. Its static slots hold the one instance of each
// manager, typed by the manager's interface; screens, widgets, domain operations and the managers
// themselves reach a manager only through its slot. The manager factory (the composition root,
// outside this library) picks the implementations and fills the slots.
//
//   AppManager::SetMembers(memberManager);              // once, by the factory's step
//   auto members = AppManager::Members();               // anywhere afterwards
//   if (AppManager::HasPhotos()) { ... }                // unset while start-up stopped early
//   AppManager::Screens()->CurrentScreen();             // the navigation state
//
//   AppManager::SetManagerFactory(factory);              // start-up (the intro screen)
//   co_await AppManager::Initialize();
//   if (bool stop = co_await AppManager::Screens()->CheckForUpdateOrMaintenance()) co_return;
//
//   co_await AppManager::Screens()->LoadScreen(ScreenName::LWProject, {project});
//   co_await AppManager::Screens()->LoadScreen(ScreenName::LWMyTasks, ScreenName::LWHome, {});
//   co_await AppManager::Screens()->GoBack();
//
// Navigation: a move asks every cleanup handler of the shown scene and the managers' (by layer,
// lowest first; a false answer cancels it), repeats the update and maintenance check, pushes
// the screen left on the back stack, loads the next screen's scene on the kept "Manager" object
// and, once it is loaded, initialises its header and hands its load handlers the arguments
// (the call's, then those added with AddScreenLoadSendData). A ScreenReturnData among the
// arguments goes into the back-stack entry of the screen left; Back reloads the top entry's
// screen with that data. Loading CloseApplication quits (after at most 10 seconds for the
// database client's writes in flight). Called off the main thread, navigation continues there.
//
// Each slot is set once (a second Set throws InvalidOperationException "The {0} has already
// been created."); reading an unset slot throws InvalidOperationException "The {0} has not been
// created." with the slot's name ("member manager", ...). Reset empties every slot (tests).
// Thread rule: slots from any thread (locked; written at start-up); the navigation state on the
// main thread. Ownership: the slots share ownership of the managers for the life of the app.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/IManagerFactory.h"
#include "Kelvora.App/Shell/IScreenCleanupHandler.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"

namespace Platform {
class GameObject;
class Object;
class Scene;
}  // namespace Platform

namespace Kelvora::Client::Tables {
class DbFieldMaster;
}

namespace Kelvora::App {

class FatalErrorHandler;

namespace UI {
class ScreenHeaderScript;
}

class AppManager final {
 public:
  // The popup manager (its own header).
  class PopupManager;
  // The component of the kept "Manager" object (its own header).
  class Updater;
  // The data managers (each its own header).
  class DatabaseManager;
  class EmailManager;
  class MemberManager;
  class PhotoManager;
  class ProjectManager;
  class SphereManager;

  // One back-stack entry: the screen left and the arguments it is reloaded with on Back.
  class PreviousScreenData final {
   public:
    explicit PreviousScreenData(ScreenName name) : Name(name) {}
    ScreenName Name;
    std::vector<Data::Arg> ReturnData;
    // The name of Name.
    [[nodiscard]] std::string ToString() const;
  };

  // A bare application object: the navigation state only, without the engine objects of a
  // start (screen and popup tests).
  AppManager();
  // The application object of a start: switches full-screen off, 30 frames per second, no
  // vertical sync; creates the kept "Manager" object with its Updater; puts the factory's popup
  // manager and e-mail manager into their slots; reads "lhm.data"; subscribes to the
  // engine's scene-loaded event; arms the fatal-error handler (the engine's log messages and the
  // failures nobody awaited). Called by Initialize.
  explicit AppManager(IManagerFactory& factory);
  AppManager(const AppManager&) = delete;
  AppManager& operator=(const AppManager&) = delete;
  ~AppManager();

  // --- start-up ---
  // The factory of the data managers (kept until Reset).
  static void SetManagerFactory(std::shared_ptr<IManagerFactory> factory);
  // The start-up sequence: records the main thread, clears the top-level saved files when the
  // app version changed ("lopnv.data"), builds the application object into Screens and, unless
  // an update is required or maintenance is active, the data managers one after another. A
  // service outage in a step shows "Service Unavailable" and runs the step again once it is
  // closed. Once every step succeeded the database manager is told (StartCompleted). Throws
  // InvalidOperationException when no factory is set.
  [[nodiscard]] static Platform::Task<> Initialize();
  // Runs one start-up step; after a service outage (no answer, or a 5xx status) shows "Service
  // Unavailable" and runs the step again once the message is closed. Other failures pass on.
  [[nodiscard]] static Platform::Task<> RunStartStep(std::function<Platform::Task<>()> step);
  // True when the app must not go on: an update is required (UpdateAvailable is loaded first)
  // or maintenance is active (the message is shown; closing it quits). Main thread.
  [[nodiscard]] Platform::Task<bool> CheckForUpdateOrMaintenance();

  // The home screen the member saw last; setting another value writes "lhm.data".
  [[nodiscard]] ScreenName LastHomeScreen() const noexcept { return lastHomeScreen_; }
  void SetLastHomeScreen(ScreenName screen);

  // The header title from the header's field row: Value1 (useValue1) or Value2, as a catalogue
  // format with insertValue as argument 0. Throws InvalidOperationException without a header
  // or without a field row.
  void SetScreenTitle(bool useValue1);
  void SetScreenTitle(const std::string& insertValue, bool useValue1);

  // Handlers outside every scene, asked in every navigation (registration order; never removed).
  void AddOtherLoadHandler(std::shared_ptr<IScreenLoadedHandler> handler);
  void AddOtherCleanupHandler(std::shared_ptr<IScreenCleanupHandler> handler);

  // --- navigation (main thread; called elsewhere it continues there) ---
  // Forward to screen with the arguments.
  [[nodiscard]] Platform::Task<> LoadScreen(ScreenName screen, std::vector<Data::Arg> sendData = {});
  // The same; afterwards Back from screen leads to goBackOverride.
  [[nodiscard]] Platform::Task<> LoadScreen(ScreenName screen, ScreenName goBackOverride,
                                            std::vector<Data::Arg> sendData);
  // The core move: true when the new scene was loaded. When the scene cannot load, the screen,
  // the back stack and the pending arguments stay as they were, the indicator closes and the
  // task fails with the load's failure.
  [[nodiscard]] Platform::Task<bool> LoadScreen(ScreenName screen, bool onGoBack, std::vector<Data::Arg> sendData);
  // Back one screen (nothing when CanGoBack is false).
  [[nodiscard]] Platform::Task<> GoBack();
  // Appends arguments for the next loaded screen.
  void AddScreenLoadSendData(std::vector<Data::Arg> data);
  [[nodiscard]] bool CanGoBack() const noexcept { return backButtonAvailable_ && !previousScreens_.empty(); }
  // The back stack, bottom first.
  [[nodiscard]] const std::vector<PreviousScreenData>& PreviousScreens() const noexcept { return previousScreens_; }
  // The arguments waiting for the next loaded screen (taken when its scene has loaded).
  [[nodiscard]] const std::deque<Data::Arg>& PendingSendData() const noexcept { return onScreenLoadSendData_; }
  // The header of the scene shown (null before the first load).
  [[nodiscard]] std::shared_ptr<UI::ScreenHeaderScript> ScreenHeader() const noexcept { return screenHeader_; }
  // The per-frame step: Back when the back key or mouse button 3 went down this frame.
  [[nodiscard]] Platform::Task<> FrameStep();

  // The minute ticker of the kept "Manager" object (AppManager::Updater): registers an action
  // (run at once, then one second past every minute while owner exists), or ticks now.
  // Throws InvalidOperationException without an application object of a start.
  static void AddOnMinuteUpdate(const std::shared_ptr<Platform::Object>& owner, std::function<void()> action);
  static void DoMinuteUpdate();

  [[nodiscard]] static std::shared_ptr<AppManager> Screens();
  [[nodiscard]] static std::shared_ptr<IPopupManager> Popups();
  [[nodiscard]] static std::shared_ptr<IEmailManager> Emails();
  [[nodiscard]] static std::shared_ptr<IDatabaseManager> Database();
  [[nodiscard]] static std::shared_ptr<IMemberManager> Members();
  [[nodiscard]] static std::shared_ptr<IPhotoManager> Photos();
  [[nodiscard]] static std::shared_ptr<ISphereManager> Spheres();
  [[nodiscard]] static std::shared_ptr<IProjectManager> Projects();

  [[nodiscard]] static bool HasScreens();
  [[nodiscard]] static bool HasPopups();
  [[nodiscard]] static bool HasEmails();
  [[nodiscard]] static bool HasDatabase();
  [[nodiscard]] static bool HasMembers();
  [[nodiscard]] static bool HasPhotos();
  [[nodiscard]] static bool HasSpheres();
  [[nodiscard]] static bool HasProjects();

  static void SetScreens(std::shared_ptr<AppManager> screens);
  static void SetPopups(std::shared_ptr<IPopupManager> popups);
  static void SetEmails(std::shared_ptr<IEmailManager> emails);
  static void SetDatabase(std::shared_ptr<IDatabaseManager> database);
  static void SetMembers(std::shared_ptr<IMemberManager> members);
  static void SetPhotos(std::shared_ptr<IPhotoManager> photos);
  static void SetSpheres(std::shared_ptr<ISphereManager> spheres);
  static void SetProjects(std::shared_ptr<IProjectManager> projects);

  // Empties every slot and forgets the manager factory.
  static void Reset();

  // Whether the fatal-error handler has acted (false for a bare application object).
  [[nodiscard]] bool ShownError() const noexcept;

  // --- navigation state ---
  [[nodiscard]] ScreenName CurrentScreen() const noexcept { return currentScreen_; }
  [[nodiscard]] ScreenName PreviousScreen() const noexcept { return previousScreen_; }
  [[nodiscard]] bool BackButtonAvailable() const noexcept { return backButtonAvailable_; }
  void SetBackButtonAvailable(bool available) noexcept { backButtonAvailable_ = available; }

 private:
  [[nodiscard]] Platform::Task<bool> Cleanup(ScreenName screen, bool onGoBack);
  [[nodiscard]] Platform::Task<> CloseApplication();
  [[nodiscard]] Platform::Task<> OnScreenLoaded();
  [[nodiscard]] Updater& TheUpdater() const;
  [[nodiscard]] const Client::Tables::DbFieldMaster& HeaderField() const;

  std::vector<std::shared_ptr<IScreenLoadedHandler>> otherLoadHandlers_;
  std::vector<std::shared_ptr<IScreenCleanupHandler>> otherCleanupHandlers_;
  std::vector<PreviousScreenData> previousScreens_;
  std::deque<Data::Arg> onScreenLoadSendData_;
  std::shared_ptr<Platform::GameObject> managerObject_;
  std::shared_ptr<UI::ScreenHeaderScript> screenHeader_;
  ScreenName lastHomeScreen_ = ScreenName::MyProfile;
  Platform::Subscription sceneLoaded_;
  ScreenName currentScreen_ = ScreenName::CloseApplication;
  ScreenName previousScreen_ = ScreenName::CloseApplication;
  bool backButtonAvailable_ = false;
  std::unique_ptr<FatalErrorHandler> fatalErrorHandler_;
};

}  // namespace Kelvora::App

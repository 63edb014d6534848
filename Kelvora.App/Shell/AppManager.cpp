/*
 * Keeps the process-wide manager slots behind one mutex and runs the start-up that fills them.
 * Initialize builds the application object, whose constructor fills the popup and e-mail slots,
 * then stores it as Screens and awaits the data manager steps in turn. Each step goes through
 * RetryAfterOutage, which needs the popup slot filled to show its message. The static getters and
 * setters are thin wrappers over Read, Has and Write, while the instance methods handle the
 * remembered home screen, the header title and extra navigation handlers.
 */
#include "Kelvora.App/Shell/AppManager.h"

#include <functional>
#include <mutex>
#include <string_view>

#include "Kelvora.App/Shell/AppManagerUpdater.h"
#include "Kelvora.App/Shell/FatalErrorHandler.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/Tables/CatalogueFormat.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App {
namespace {

// One mutex guards every pointer here. Reset moves the members out by name, so a new slot needs a
// line there as well as its own getter and setter.
struct Slots {
  std::mutex mutex;
  std::shared_ptr<AppManager> screens;
  std::shared_ptr<IPopupManager> popups;
  std::shared_ptr<IEmailManager> emails;
  std::shared_ptr<IDatabaseManager> database;
  std::shared_ptr<IMemberManager> members;
  std::shared_ptr<IPhotoManager> photos;
  std::shared_ptr<ISphereManager> spheres;
  std::shared_ptr<IProjectManager> projects;
  // Unlike the manager slots it may be replaced, and reading it while unset gives null instead of
  // an exception.
  std::shared_ptr<IManagerFactory> factory;
};

// A function-local static is built on first use, with thread-safe initialisation, so a slot call
// during static initialisation still finds a constructed mutex.
Slots& TheSlots() {
  static Slots slots;
  return slots;
}

// The slot is chosen by a pointer to member, which lets one body serve every manager type. The
// pointer is copied under the lock, so a caller keeps its manager alive even if Reset empties the
// slot afterwards.
template <typename T>
std::shared_ptr<T> Read(std::shared_ptr<T> Slots::*slot, std::string_view name) {
  auto& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  if (!(slots.*slot))
    throw Platform::InvalidOperationException(Platform::Format("The {0} has not been created.", name));
  return slots.*slot;
}

// The answer holds only for the moment of the call: a Reset between this and a Read makes that
// Read throw.
template <typename T>
bool Has(std::shared_ptr<T> Slots::*slot) {
  auto& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  return static_cast<bool>(slots.*slot);
}

// Test and store happen under one lock, so of two racing setters one wins and the other throws. A
// second SetPopups, for example, fails with "The popup manager has already been created." and the
// first manager stays.
template <typename T>
void Write(std::shared_ptr<T> Slots::*slot, std::shared_ptr<T> value, std::string_view name) {
  if (!value) throw Platform::ArgumentNullException(std::string(name));
  auto& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  if (slots.*slot)
    throw Platform::InvalidOperationException(Platform::Format("The {0} has already been created.", name));
  slots.*slot = std::move(value);
}

// These names are dropped into the exception texts after "The", so they are lower-case and carry
// no article. A slot's getter and setter must pass the same one.
constexpr std::string_view kScreens = "application manager";
constexpr std::string_view kPopups = "popup manager";
constexpr std::string_view kEmails = "e-mail manager";
constexpr std::string_view kDatabase = "database manager";
constexpr std::string_view kMembers = "member manager";
constexpr std::string_view kPhotos = "photo manager";
constexpr std::string_view kSpheres = "sphere manager";
constexpr std::string_view kProjects = "project manager";

// A failure of a start-up step that means the service cannot be reached right now: no answer
// at all, or a server-side status.
bool IsOutage(std::exception_ptr failure) {
  // Rethrowing is the way to learn the type held by an exception_ptr; nothing escapes, because the
  // last handler catches the rest.
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const Client::HttpRequestException& e) {
    // No status means no answer arrived. With one, both bounds count: 500, 503 and 599 are
    // outages, while 404 or 600 is not.
    return !e.StatusCode() || (*e.StatusCode() >= 500 && *e.StatusCode() <= 599);
  } catch (...) {
    return false;
  }
}

// Runs one start-up step; after an outage tells the user and, once the message is closed, runs
// the step again. Any other failure goes to the caller.
Platform::Task<> RetryAfterOutage(const std::function<Platform::Task<>()>& step) {
  // The step may run many times, so it must tolerate a repeat after failing halfway. If it had
  // already filled its slot, another Write to that slot would throw, and that failure goes to the
  // caller.
  while (true) {
    std::exception_ptr failure;
    try {
      co_await step();
      co_return;
    } catch (...) {
      // Saved for use after the handler, because co_await is not allowed inside a catch block.
      failure = std::current_exception();
    }
    if (!IsOutage(failure)) std::rethrow_exception(failure);
    Platform::Log::Warning("The service cannot be reached; the start-up step waits for the user to try again.");
    Platform::TaskCompletionSource<void> closed;
    AppManager::Popups()->Show<UI::Popups::MessagePopupScript>()->Initialize(
        "Service Unavailable", "The Kelvora service cannot be reached right now. Close this message to try again.",
        [closed] { closed.TrySetResult(); });
    // Suspends without a time limit: the loop goes on only when the message's close action
    // completes this task.
    co_await closed.GetTask();
  }
}

std::shared_ptr<IManagerFactory> TheFactory() {
  auto& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  return slots.factory;
}

}  // namespace

// The step is taken by value and so lives in this coroutine's frame. RetryAfterOutage holds only a
// reference to it, which stays valid because this frame waits for it to finish.
Platform::Task<> AppManager::RunStartStep(std::function<Platform::Task<>()> step) {
  if (!step) throw Platform::ArgumentNullException("step");
  auto running = RetryAfterOutage(step);
  co_await std::move(running);
}

std::string AppManager::PreviousScreenData::ToString() const { return Platform::ToString(Name); }

AppManager::AppManager(IManagerFactory& factory) {
  const auto display = Platform::ServiceLocator::GetDisplay();
  display->SetFullScreen(false);
  display->SetTargetFrameRate(30);
  display->SetVSyncCount(0);

  managerObject_ = Platform::GameObject::Create("Manager");
  managerObject_->AddComponent<Updater>();
  managerObject_->MarkKeepAcrossLoads();

  // Filled before Initialize stores the object in the screens slot, so while this constructor runs
  // Popups() works but Screens() still throws.
  SetPopups(factory.CreatePopupManager());
  SetEmails(factory.CreateEmailManager());

  // The assignment replaces whatever a failed read may have left in the field.
  if (!FileUtils::Deserialize(Settings::LastHomeScreenFile, lastHomeScreen_)) lastHomeScreen_ = ScreenName::MyProfile;

  // The handler holds a bare this, so the object must stay alive as long as scene events can reach
  // it.
  sceneLoaded_ = Platform::SceneManager::SceneLoaded().Subscribe([this](const Platform::Scene&) {
    // A failure of the load's handlers is logged as an exception, as any event handler's is.
    Platform::Forget([](AppManager& self) -> Platform::Task<> {
      // The object comes in as a parameter and not as a capture: parameters are copied into the
      // coroutine frame, whereas the lambda and its captures are gone once the call expression
      // ends, possibly with the load still suspended.
      try {
        co_await self.OnScreenLoaded();
      } catch (...) {
        Platform::Log::Exception(std::current_exception(), "AppManager.OnScreenLoaded");
      }
    }(*this));
  });

  fatalErrorHandler_ = std::make_unique<FatalErrorHandler>();
}

// Both are defined here because the header only declares FatalErrorHandler, and the unique_ptr
// needs the complete type to delete it.
AppManager::AppManager() = default;
AppManager::~AppManager() = default;

bool AppManager::ShownError() const noexcept { return fatalErrorHandler_ && fatalErrorHandler_->ShownError(); }

// A later call replaces the factory, but an Initialize already running keeps the one it read at
// its start.
void AppManager::SetManagerFactory(std::shared_ptr<IManagerFactory> factory) {
  if (!factory) throw Platform::ArgumentNullException("factory");
  auto& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  slots.factory = std::move(factory);
}

Platform::Task<> AppManager::Initialize() {
  // This copy keeps the factory alive across all the awaits below, even if Reset empties the slot
  // meanwhile.
  const auto factory = TheFactory();
  if (!factory) throw Platform::InvalidOperationException("The manager factory has not been set.");
  // Records the calling thread, so Initialize has to be called on the main thread.
  Utilities::SetMainThread();

  // A new app version starts without the saved files of the old one (the remembered sign-in
  // and the photo cache live in sub-folders and stay).
  std::string lastVersion;
  const bool hadVersion = FileUtils::Deserialize(Settings::LastOpenedVersionFile, lastVersion);
  const std::string version = Platform::ServiceLocator::GetAppEnvironment()->Version();
  // A missing or unreadable version also clears, only without the log line. With "1.4" saved and
  // "1.5" running, the files are cleared and "1.5" is stored; the next start finds them equal and
  // clears nothing.
  if (!hadVersion || lastVersion != version) {
    if (hadVersion) Platform::Log::Info("Version changed, clearing saved files");
    FileUtils::ClearSaveFiles(ClearScope::TopFolder);
  }
  // Written after the clearing, which could otherwise remove the new record along with the old
  // files.
  FileUtils::Serialize(Settings::LastOpenedVersionFile, version);

  // The constructor runs first and fills two slots, so a second Initialize without a Reset already
  // fails at the popup slot.
  SetScreens(std::make_shared<AppManager>(*factory));
  // Leaves the data manager slots empty, so callers must use CheckForUpdateOrMaintenance or the
  // Has methods before reading them.
  if (Settings::UpdateNeed() == UpdateNeed::Required || Settings::MaintenanceActive()) co_return;

  // One after another, each resuming here on the main thread.
  const auto managerObject = Screens()->managerObject_;
  // The lambdas capture this coroutine's locals by reference. That holds because each step is
  // awaited to its end within the same expression.
  co_await RetryAfterOutage([&] { return factory->CreateDatabaseManager(); });
  co_await RetryAfterOutage([&] { return factory->CreateMemberManager(); });
  co_await RetryAfterOutage([&] { return factory->CreatePhotoManager(managerObject); });
  co_await RetryAfterOutage([&] { return factory->CreateSphereManager(); });
  co_await RetryAfterOutage([&] { return factory->CreateProjectManager(); });
  // The factory's step decides whether the slot is filled, and Database() would throw on an empty
  // one.
  if (HasDatabase()) Database()->StartCompleted();
}

Platform::Task<bool> AppManager::CheckForUpdateOrMaintenance() {
  // Tested first, so a required update wins when maintenance is active too.
  if (Settings::UpdateNeed() == UpdateNeed::Required) {
    co_await LoadScreen(ScreenName::UpdateAvailable, false, {});
    co_return true;
  }
  // Answers true as soon as the message is shown, without waiting for it to be closed.
  if (Settings::MaintenanceActive()) {
    Popups()->Show<UI::Popups::MessagePopupScript>()->Initialize(
        "Maintenance", "Server maintenance is currently ongoing. Please check back later.",
        [] { Platform::ServiceLocator::GetAppEnvironment()->Quit(); });
    co_return true;
  }
  co_return false;
}

void AppManager::SetLastHomeScreen(ScreenName screen) {
  // An unchanged screen costs no file write.
  if (screen == lastHomeScreen_) return;
  lastHomeScreen_ = screen;
  FileUtils::Serialize(Settings::LastHomeScreenFile, screen);
}

// The reference points into the row held by the header, so use it at once and do not keep it
// across a scene change.
const Client::Tables::DbFieldMaster& AppManager::HeaderField() const {
  if (!screenHeader_) throw Platform::InvalidOperationException("The screen has no header.");
  if (!screenHeader_->Field) throw Platform::InvalidOperationException("The screen header has no field row.");
  return *screenHeader_->Field;
}

void AppManager::SetScreenTitle(bool useValue1) {
  const auto& field = HeaderField();
  // A value the row lacks gives an empty title, not an exception.
  screenHeader_->SetTitleText((useValue1 ? field.Value1() : field.Value2()).value_or(""));
}

void AppManager::SetScreenTitle(const std::string& insertValue, bool useValue1) {
  const auto& field = HeaderField();
  screenHeader_->SetTitleText(
      Client::Tables::CatalogueFormat((useValue1 ? field.Value1() : field.Value2()).value_or(""), insertValue));
}

// Duplicates are not filtered: a handler added twice is held twice. The list shares ownership, so
// handlers live at least as long as this object.
void AppManager::AddOtherLoadHandler(std::shared_ptr<IScreenLoadedHandler> handler) {
  if (!handler) throw Platform::ArgumentNullException("handler");
  otherLoadHandlers_.push_back(std::move(handler));
}

void AppManager::AddOtherCleanupHandler(std::shared_ptr<IScreenCleanupHandler> handler) {
  if (!handler) throw Platform::ArgumentNullException("handler");
  otherCleanupHandlers_.push_back(std::move(handler));
}

std::shared_ptr<AppManager> AppManager::Screens() { return Read(&Slots::screens, kScreens); }
std::shared_ptr<IPopupManager> AppManager::Popups() { return Read(&Slots::popups, kPopups); }
std::shared_ptr<IEmailManager> AppManager::Emails() { return Read(&Slots::emails, kEmails); }
std::shared_ptr<IDatabaseManager> AppManager::Database() { return Read(&Slots::database, kDatabase); }
std::shared_ptr<IMemberManager> AppManager::Members() { return Read(&Slots::members, kMembers); }
std::shared_ptr<IPhotoManager> AppManager::Photos() { return Read(&Slots::photos, kPhotos); }
std::shared_ptr<ISphereManager> AppManager::Spheres() { return Read(&Slots::spheres, kSpheres); }
std::shared_ptr<IProjectManager> AppManager::Projects() { return Read(&Slots::projects, kProjects); }

bool AppManager::HasScreens() { return Has(&Slots::screens); }
bool AppManager::HasPopups() { return Has(&Slots::popups); }
bool AppManager::HasEmails() { return Has(&Slots::emails); }
bool AppManager::HasDatabase() { return Has(&Slots::database); }
bool AppManager::HasMembers() { return Has(&Slots::members); }
bool AppManager::HasPhotos() { return Has(&Slots::photos); }
bool AppManager::HasSpheres() { return Has(&Slots::spheres); }
bool AppManager::HasProjects() { return Has(&Slots::projects); }

void AppManager::SetScreens(std::shared_ptr<AppManager> screens) {
  Write(&Slots::screens, std::move(screens), kScreens);
}
void AppManager::SetPopups(std::shared_ptr<IPopupManager> popups) { Write(&Slots::popups, std::move(popups), kPopups); }
void AppManager::SetEmails(std::shared_ptr<IEmailManager> emails) { Write(&Slots::emails, std::move(emails), kEmails); }
void AppManager::SetDatabase(std::shared_ptr<IDatabaseManager> database) {
  Write(&Slots::database, std::move(database), kDatabase);
}
void AppManager::SetMembers(std::shared_ptr<IMemberManager> members) {
  Write(&Slots::members, std::move(members), kMembers);
}
void AppManager::SetPhotos(std::shared_ptr<IPhotoManager> photos) { Write(&Slots::photos, std::move(photos), kPhotos); }
void AppManager::SetSpheres(std::shared_ptr<ISphereManager> spheres) {
  Write(&Slots::spheres, std::move(spheres), kSpheres);
}
void AppManager::SetProjects(std::shared_ptr<IProjectManager> projects) {
  Write(&Slots::projects, std::move(projects), kProjects);
}

// The slots can be filled again afterwards, but Initialize needs a new SetManagerFactory first.
void AppManager::Reset() {
  auto& slots = TheSlots();
  // Members are destroyed in reverse order of declaration: the factory is released first, then the
  // projects, and so on back to the screens. A manager that someone else still holds lives on.
  Slots old;
  {
    // The mutex is not recursive, so a destructor that read a slot while it was held would
    // deadlock.
    std::lock_guard lock(slots.mutex);
    old.screens = std::move(slots.screens);
    old.popups = std::move(slots.popups);
    old.emails = std::move(slots.emails);
    old.database = std::move(slots.database);
    old.members = std::move(slots.members);
    old.photos = std::move(slots.photos);
    old.spheres = std::move(slots.spheres);
    old.projects = std::move(slots.projects);
    old.factory = std::move(slots.factory);
  }
  // The managers go here, outside the lock, in case one reads a slot while it goes.
}

}  // namespace Kelvora::App

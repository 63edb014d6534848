/*
 * Keeps the one shared instance of each manager in a single static Slots object guarded by one
 * mutex. The public getters, Has tests and setters just pick a slot by member pointer; the
 * templates Read, Has and Write do the locking and the checks. A slot is filled by its setter and
 * emptied only by Reset.
 */
#include "Kelvora.App/AppManager.h"

#include <mutex>
#include <string_view>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App {
namespace {

// A new slot also needs a name constant, its three accessors and a line in Reset; without that
// line its manager would survive a Reset.
struct Slots {
  std::mutex mutex;
  std::shared_ptr<AppManager> screens;
  std::shared_ptr<AppManager::PopupManager> popups;
  std::shared_ptr<IEmailManager> emails;
  std::shared_ptr<IDatabaseManager> database;
  std::shared_ptr<IMemberManager> members;
  std::shared_ptr<IPhotoManager> photos;
  std::shared_ptr<ISphereManager> spheres;
  std::shared_ptr<IProjectManager> projects;
};

// The static is built on the first call, and the language makes that initialisation thread-safe,
// so no slot can be used before the mutex exists.
Slots& TheSlots() {
  static Slots slots;
  return slots;
}

// The pointer is copied while the lock is held, so the caller's copy keeps the manager alive even
// if Reset empties the slot right afterwards.
template <typename T>
std::shared_ptr<T> Read(std::shared_ptr<T> Slots::*slot, std::string_view name) {
  auto& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  if (!(slots.*slot))
    throw Platform::InvalidOperationException(Platform::Format("The {0} has not been created.", name));
  return slots.*slot;
}

// The answer holds only for the moment of the call: a Reset between Has and Read still makes Read
// throw.
template <typename T>
bool Has(std::shared_ptr<T> Slots::*slot) {
  auto& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  return static_cast<bool>(slots.*slot);
}

// A null value is refused before the lock is taken, so a set slot is never null. The test and the
// assignment share one lock, so when two threads set the same slot, one succeeds and the other
// gets the exception. After SetMembers(a), SetMembers(b) throws and a stays in place.
template <typename T>
void Write(std::shared_ptr<T> Slots::*slot, std::shared_ptr<T> value, std::string_view name) {
  if (!value) throw Platform::ArgumentNullException(std::string(name));
  auto& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  if (slots.*slot)
    throw Platform::InvalidOperationException(Platform::Format("The {0} has already been created.", name));
  slots.*slot = std::move(value);
}

// These names fill {0} in the exception texts: kMembers gives "The member manager has not been
// created."
constexpr std::string_view kScreens = "application manager";
constexpr std::string_view kPopups = "popup manager";
constexpr std::string_view kEmails = "e-mail manager";
constexpr std::string_view kDatabase = "database manager";
constexpr std::string_view kMembers = "member manager";
constexpr std::string_view kPhotos = "photo manager";
constexpr std::string_view kSpheres = "sphere manager";
constexpr std::string_view kProjects = "project manager";

}  // namespace

std::shared_ptr<AppManager> AppManager::Screens() { return Read(&Slots::screens, kScreens); }
std::shared_ptr<AppManager::PopupManager> AppManager::Popups() { return Read(&Slots::popups, kPopups); }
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
void AppManager::SetPopups(std::shared_ptr<PopupManager> popups) { Write(&Slots::popups, std::move(popups), kPopups); }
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

// A moved-from shared_ptr is empty, so after this the Has tests return false and each setter works
// once more.
void AppManager::Reset() {
  auto& slots = TheSlots();
  // Declared outside the inner block so that it is destroyed after the lock is released. The mutex
  // is not recursive, so a manager whose destructor read a slot under the lock would lock it twice
  // on one thread.
  Slots old;
  {
    std::lock_guard lock(slots.mutex);
    old.screens = std::move(slots.screens);
    old.popups = std::move(slots.popups);
    old.emails = std::move(slots.emails);
    old.database = std::move(slots.database);
    old.members = std::move(slots.members);
    old.photos = std::move(slots.photos);
    old.spheres = std::move(slots.spheres);
    old.projects = std::move(slots.projects);
  }
  // The managers go here, outside the lock, in case one reads a slot while it goes.
}

}  // namespace Kelvora::App

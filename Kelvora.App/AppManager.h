// AppManager: the application's single object and composition root. Its static slots hold the
// one instance of each manager; screens and widgets reach the managers only through them.
//
//   AppManager::SetMembers(memberManager);              // once, by the manager's creation
//   auto members = AppManager::Members();               // anywhere afterwards
//   if (AppManager::HasPhotos()) { ... }                // unset while start-up stopped early
//   AppManager::Screens()->CurrentScreen();             // the navigation state
//
// Each slot is set once (a second Set throws InvalidOperationException "The {0} has already
// been created."); reading an unset slot throws InvalidOperationException "The {0} has not been
// created." with the slot's name ("member manager", ...). Reset empties every slot (tests).
// Thread rule: slots from any thread (locked; written at start-up); the navigation state on the
// main thread. Ownership: the slots share ownership of the managers for the life of the app.
#pragma once

#include <memory>

#include "Kelvora.App/IDatabaseManager.h"
#include "Kelvora.App/IEmailManager.h"
#include "Kelvora.App/IMemberManager.h"
#include "Kelvora.App/IPhotoManager.h"
#include "Kelvora.App/IProjectManager.h"
#include "Kelvora.App/ISphereManager.h"
#include "Kelvora.App/ScreenName.h"

namespace Kelvora::App {

class AppManager final {
 public:
  // The popup manager (its own header).
  class PopupManager;

  AppManager() = default;
  AppManager(const AppManager&) = delete;
  AppManager& operator=(const AppManager&) = delete;

  [[nodiscard]] static std::shared_ptr<AppManager> Screens();
  [[nodiscard]] static std::shared_ptr<PopupManager> Popups();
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
  static void SetPopups(std::shared_ptr<PopupManager> popups);
  static void SetEmails(std::shared_ptr<IEmailManager> emails);
  static void SetDatabase(std::shared_ptr<IDatabaseManager> database);
  static void SetMembers(std::shared_ptr<IMemberManager> members);
  static void SetPhotos(std::shared_ptr<IPhotoManager> photos);
  static void SetSpheres(std::shared_ptr<ISphereManager> spheres);
  static void SetProjects(std::shared_ptr<IProjectManager> projects);

  // Empties every slot.
  static void Reset();

  // --- navigation state ---
  [[nodiscard]] ScreenName CurrentScreen() const noexcept { return currentScreen_; }
  [[nodiscard]] ScreenName PreviousScreen() const noexcept { return previousScreen_; }
  [[nodiscard]] bool BackButtonAvailable() const noexcept { return backButtonAvailable_; }
  void SetBackButtonAvailable(bool available) noexcept { backButtonAvailable_ = available; }

 private:
  ScreenName currentScreen_ = ScreenName::CloseApplication;
  ScreenName previousScreen_ = ScreenName::CloseApplication;
  bool backButtonAvailable_ = false;
};

}  // namespace Kelvora::App

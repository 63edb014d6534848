// IPopupManager: what the shell, the screens, the widgets and the other managers call of the popup
// manager: popups by their component type, the loading indicator, the native confirmation
// dialog and the native date and time pickers. The manager implements it and AppManager holds it
// in its Popups slot; tests may plug another one into the slot.
//
//   auto message = AppManager::Popups()->Show<MessagePopupScript>();     // then its Initialize
//   auto rows = co_await AppManager::Popups()->ShowLoading(LoadRows());  // indicator while it runs
//   bool yes = co_await AppManager::Popups()->GetConfirm("Delete", "Delete this project?");
//   TryResult<DateTime> day = co_await AppManager::Popups()->GetDate(start);
//
// The loading indicator counts open scopes (AddTask / RemoveTask) of the scene shown: the AddTask
// that finds no loading popup shows one, and the RemoveTask(true) that closes the last scope,
// ForceHideLoading or the popup's scene closes it. The scopes belong to the scene they were
// opened in: a new scene starts counting from none, and a scope of a scene that is gone closes
// without touching the count or the indicator of the one shown. ShowLoading wraps a task in one
// scope; with autoRemove it also waits until the database client has nothing in flight, then may
// close the popup. Its failures, and the task's, reach the caller after the scope is closed.
// Thread rule: Show, the loading scopes and the picks on the main thread; ShowLoading resumes
// there. GetConfirm, GetDate and GetTime complete on a worker thread.
// Ownership: held by AppManager's Popups slot for the life of the app; a loading scope keeps the
// manager alive while it is open.
#pragma once

#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/TimeSpan.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/GameObject.h"

namespace Platform {
class Scene;
}

namespace Kelvora::App {

class IPopupManager : public std::enable_shared_from_this<IPopupManager> {
 public:
  virtual ~IPopupManager() = default;

  // A new popup of type T from its template, at the root of the current scene; the caller then
  // calls its Initialize. Throws KeyNotFoundException when T has no template.
  template <std::derived_from<UI::Popups::PopupBaseScript> T>
  std::shared_ptr<T> Show() {
    return InstantiateTemplate(std::type_index(typeid(T)), Platform::TypeName<T>())->template GetComponent<T>();
  }

  // --- the loading indicator ---
  // Whether the loading popup exists.
  [[nodiscard]] virtual bool IsLoading() const = 0;
  virtual void AddTask() = 0;
  virtual void RemoveTask(bool destroyPopup) = 0;
  // Closes the loading popup if there is one; the count of scopes stays.
  virtual void ForceHideLoading() = 0;
  [[nodiscard]] virtual Platform::Task<> ShowLoading(Platform::Task<> taskToAwait, bool autoRemove = true) = 0;
  template <typename T>
  [[nodiscard]] Platform::Task<T> ShowLoading(Platform::Task<T> taskToAwait, bool autoRemove = true) {
    const auto self = weak_from_this().lock();  // kept alive while the scope is open
    const auto scene = OpenScope();
    std::optional<T> result;
    std::exception_ptr failure;
    try {
      result.emplace(co_await std::move(taskToAwait));
      if (autoRemove) co_await WaitForClient();
    } catch (...) {
      failure = std::current_exception();
    }
    CloseScope(scene, autoRemove);
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
  }

  // --- native dialogs ---
  // Yes: true; No or a dismissal: false.
  [[nodiscard]] virtual Platform::Task<bool> GetConfirm(std::string title, std::string text) = 0;
  // The picked date (a failed result when cancelled), from today or from startDate's day.
  [[nodiscard]] virtual Platform::Task<Data::TryResult<Platform::DateTime>> GetDate() = 0;
  [[nodiscard]] virtual Platform::Task<Data::TryResult<Platform::DateTime>> GetDate(Platform::DateTime startDate) = 0;
  // The picked time of day, from now or from startTime.
  [[nodiscard]] virtual Platform::Task<Data::TryResult<Platform::TimeSpan>> GetTime() = 0;
  [[nodiscard]] virtual Platform::Task<Data::TryResult<Platform::TimeSpan>> GetTime(Platform::TimeSpan startTime) = 0;
  // A date, then a time of day, as a local time with its offset.
  [[nodiscard]] virtual Platform::Task<Data::TryResult<Platform::DateTimeOffset>> GetDateTime(
      Platform::DateTime startDate) = 0;

 protected:
  IPopupManager() = default;
  IPopupManager(const IPopupManager&) = delete;
  IPopupManager& operator=(const IPopupManager&) = delete;

  // The copy of the template of a popup type (Show's part that knows the templates).
  [[nodiscard]] virtual std::shared_ptr<Platform::GameObject> InstantiateTemplate(std::type_index type,
                                                                                  std::string_view typeName) const = 0;
  // AddTask for the scene shown, which it answers; CloseScope is RemoveTask for that scene, and
  // does nothing once another scene is shown.
  [[nodiscard]] virtual std::shared_ptr<Platform::Scene> OpenScope() = 0;
  virtual void CloseScope(const std::shared_ptr<Platform::Scene>& scene, bool destroyPopup) = 0;
  // Until the database client has nothing in flight (at once without one).
  [[nodiscard]] virtual Platform::Task<> WaitForClient() const = 0;
};

}  // namespace Kelvora::App

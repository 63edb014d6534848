// AppManager::PopupManager: the one place that creates popups and native dialogs, reached
// through AppManager::Popups().
//
//   auto message = AppManager::Popups()->Show<MessagePopupScript>();     // then its Initialize
//   auto rows = co_await AppManager::Popups()->ShowLoading(LoadRows());  // indicator while it runs
//   bool yes = co_await AppManager::Popups()->GetConfirm("Delete", "Delete this project?");
//   TryResult<DateTime> day = co_await AppManager::Popups()->GetDate(start);   // start on the main thread
//
// Construction creates the picker plug-in's Java object, maps every template in "Popups/" to its
// popup type (the type's name without "Script"; a name that is not one of the fifteen throws
// KeyNotFoundException) and creates the kept object "NativePicker" that receives the plug-in's
// answers "ItemPicked" (the value as decimal text) and "PickerCanceled".
//
// The loading indicator and ShowLoading: see IPopupManager. Without a database manager (start-up
// stopped early) ShowLoading's autoRemove waits for nothing.
//
// Picks: at most one is pending. A new pick first completes the pending one with failure; an
// answer that is not a decimal 64-bit number completes the pending pick with failure and logs a
// warning; an answer with nothing pending is dropped with a warning.
//
// Thread rule: Show, the loading scopes and the picks on the main thread (GetPick throws
// InvalidOperationException "GetPick can only be called from the main thread." elsewhere);
// ShowLoading resumes there. GetConfirm, GetDate and GetTime complete on a worker thread.
// Ownership: made by the composition root into AppManager's Popups slot for the life of the app;
// it shares the plug-in object and the loading popup, the "NativePicker" object belongs to the
// kept objects.
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/PickerKind.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/TimeSpan.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"
#include "Platform/Services/JavaBridge.h"

namespace Kelvora::App {

namespace UI::Popups {
class LoadingPopupScript;
}

class AppManager::PopupManager final : public IPopupManager {
 public:
  class NativePicker;

  // The receiver object's name.
  static constexpr const char* PickerObjName = "NativePicker";
  // The Android class of the picker plug-in.
  static constexpr const char* PickerClassName = "com.kelvora.plugins.NativePicker";

  PopupManager();

  // --- the loading indicator ---
  [[nodiscard]] bool IsLoading() const override;
  void AddTask() override;
  void RemoveTask(bool destroyPopup) override;
  void ForceHideLoading() override;
  using IPopupManager::ShowLoading;
  [[nodiscard]] Platform::Task<> ShowLoading(Platform::Task<> taskToAwait, bool autoRemove = true) override;

  // --- native dialogs ---
  [[nodiscard]] Platform::Task<bool> GetConfirm(std::string title, std::string text) override;
  [[nodiscard]] Platform::Task<Data::TryResult<Platform::DateTime>> GetDate() override;
  [[nodiscard]] Platform::Task<Data::TryResult<Platform::DateTime>> GetDate(Platform::DateTime startDate) override;
  [[nodiscard]] Platform::Task<Data::TryResult<Platform::TimeSpan>> GetTime() override;
  [[nodiscard]] Platform::Task<Data::TryResult<Platform::TimeSpan>> GetTime(Platform::TimeSpan startTime) override;
  [[nodiscard]] Platform::Task<Data::TryResult<Platform::DateTimeOffset>> GetDateTime(
      Platform::DateTime startDate) override;

  [[nodiscard]] static Platform::DateTimeOffset UnixToDateTime(std::int64_t unixSeconds);
  // Read as local time unless dateTime is marked as UTC.
  [[nodiscard]] static std::int64_t DateTimeToUnix(Platform::DateTime dateTime);

 private:
  using PickSource = Platform::TaskCompletionSource<Data::TryResult<std::int64_t>>;
  // The pending pick, shared with the receiver so that an answer never outlives its target.
  struct PickState {
    std::optional<PickSource> pending;
    // Completes the pending pick with the value (none: failure); false when nothing was pending.
    bool Complete(std::optional<std::int64_t> value);
  };

  [[nodiscard]] std::shared_ptr<Platform::GameObject> InstantiateTemplate(std::type_index type,
                                                                          std::string_view typeName) const override;
  [[nodiscard]] Platform::Task<> WaitForClient() const override;
  // AddTask for the scene shown, which it answers; CloseScope is RemoveTask for that scene, and
  // does nothing once another scene is shown.
  [[nodiscard]] std::shared_ptr<Platform::Scene> OpenScope() override;
  void CloseScope(const std::shared_ptr<Platform::Scene>& scene, bool destroyPopup) override;
  [[nodiscard]] Platform::Task<Data::TryResult<std::int64_t>> GetPick(PickerKind type, std::int64_t selectedItem);

  std::shared_ptr<Platform::JavaObject> pluginObject_;
  std::map<std::type_index, std::string> templates_;  // popup type -> template path
  std::int32_t loadingTasks_ = 0;
  // The scene whose scopes loadingTasks_ counts.
  std::weak_ptr<Platform::Scene> loadingScene_;
  std::shared_ptr<UI::Popups::LoadingPopupScript> loadingPopup_;
  std::shared_ptr<PickState> pickerTask_ = std::make_shared<PickState>();
  std::shared_ptr<Platform::GameObject> pickerObject_;
};

// The receiver of the picker plug-in's answers, on the kept object "NativePicker".
class AppManager::PopupManager::NativePicker final : public Platform::Component {
 public:
  // Receives the answers for popupManager's picks from now on.
  void Initialize(PopupManager& popupManager);
  void ItemPicked(const std::string& message);
  void PickerCanceled(const std::string& message);

 protected:
  void OnDestroy() override;

 private:
  void Answer(std::optional<std::int64_t> value) const;

  std::weak_ptr<PickState> manager_;
  Platform::Subscription picked_;
  Platform::Subscription canceled_;
};

}  // namespace Kelvora::App

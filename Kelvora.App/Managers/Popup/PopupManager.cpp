/*
 * Creates popups from templates, keeps one loading indicator per scene by counting open scopes,
 * and turns native dialogs and pickers into awaitable tasks. A pick stores a completion source,
 * calls the Java plug-in and waits; the plug-in's answer comes back as a text message to a kept
 * object, which completes that source through state shared with the manager. Date and time picks
 * travel as whole seconds and are converted on both sides of that one path. Loading scopes
 * remember the scene they were opened in, so a scope that outlives its scene does not disturb the
 * count of a later one.
 */
#include "Kelvora.App/Managers/Popup/PopupManager.h"

#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/Popups/ConfirmPopupScript.h"
#include "Kelvora.App/UI/Popups/DatePickerPopupScript.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/Popups/DocumentPopupScript.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/LoadingPopupScript.h"
#include "Kelvora.App/UI/Popups/MenuPopupScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.App/UI/Popups/PermissionsPopupScript.h"
#include "Kelvora.App/UI/Popups/PhotoViewPopupScript.h"
#include "Kelvora.App/UI/Popups/PickRolePopupScript.h"
#include "Kelvora.App/UI/Popups/RoleDescPopupScript.h"
#include "Kelvora.App/UI/Popups/TaskPopupScript.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Templates.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App {

using Data::TryResult;
using Platform::DateTime;
using Platform::DateTimeOffset;
using Platform::Task;
using Platform::TimeSpan;
using namespace UI::Popups;

namespace {

// A popup type under its template name: the type's name without "Script".
template <typename T>
std::pair<std::string, std::type_index> Entry() {
  std::string name = Platform::TypeName<T>();
  // Cuts the six characters of "Script", so LoadingPopupScript is looked up under the template
  // name LoadingPopup.
  if (name.ends_with("Script")) name.resize(name.size() - 6);
  return {name, std::type_index(typeid(T))};
}

// Every popup type the manager can show, by template name.
std::map<std::string, std::type_index> PopupTypes() {
  return {Entry<ConfirmPopupScript>(),     Entry<DatePickerPopupScript>(), Entry<DescPopupScript>(),
          Entry<DocumentPopupScript>(),    Entry<ImageCropPopupScript>(),  Entry<LoadingPopupScript>(),
          Entry<MenuPopupScript>(),        Entry<MessagePopupScript>(),    Entry<NotificationPopupScript>(),
          Entry<PermissionsPopupScript>(), Entry<PhotoViewPopupScript>(),  Entry<PickRolePopupScript>(),
          Entry<RoleDescPopupScript>(),    Entry<TaskPopupScript>(),       Entry<UploadPopupScript>()};
}

// Whether the remembered scene is this one (also when the remembered one is gone).
bool SameScene(const std::weak_ptr<Platform::Scene>& remembered, const std::shared_ptr<Platform::Scene>& scene) {
  // Compares ownership, not addresses. The weak pointer keeps the old control block allocated, so
  // a new scene built at the address of a destroyed one still counts as different. Two empty
  // pointers count as the same scene.
  return !remembered.owner_before(scene) && !scene.owner_before(remembered);
}

// Accepts the text only as a whole: "12" and "-5" are read, while "", " 12", "+12", "12a" and a
// number beyond 64 bits give nothing.
std::optional<std::int64_t> ParseDecimal(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// "showPicker"'s arguments: the kind, the item texts (list picks are not used), the preselected
// value and the receiver's name.
std::vector<Platform::JavaValue> ShowPickerArguments(PickerKind type, std::int64_t selectedItem) {
  std::vector<Platform::JavaValue> args;
  args.emplace_back(static_cast<std::int32_t>(type));
  args.emplace_back(std::vector<std::string>{});
  args.emplace_back(selectedItem);
  args.emplace_back(std::string(AppManager::PopupManager::PickerObjName));
  return args;
}

}  // namespace

AppManager::PopupManager::PopupManager() {
  pluginObject_ = Platform::ServiceLocator::GetJavaBridge()->CreateObject(PickerClassName);

  // The templates are checked before the receiver object is created, so a bad template name throws
  // without leaving a kept object behind.
  const auto types = PopupTypes();
  const std::string folder(Settings::PopupsFolder);
  for (const auto& name : Platform::Templates::Names(folder)) {
    const auto type = types.find(name);
    // Only this direction is checked here: a popup type that lacks a template passes construction
    // and fails when InstantiateTemplate is asked for it.
    if (type == types.end())
      throw Platform::KeyNotFoundException(
          Platform::Format("The template {0}{1} is not one of a popup type.", folder, name));
    if (!templates_.emplace(type->second, folder + name).second)
      throw Platform::ArgumentException(Platform::Format("The popup template {0} is there twice.", name));
  }

  pickerObject_ = Platform::GameObject::Create(PickerObjName);
  // The object needs its name before this call, because the component registers for messages under
  // its owner's name.
  pickerObject_->AddComponent<NativePicker>()->Initialize(*this);
  // Without this a scene change would destroy the receiver, and later picks would wait for answers
  // that nobody receives.
  pickerObject_->MarkKeepAcrossLoads();
}

std::shared_ptr<Platform::GameObject> AppManager::PopupManager::InstantiateTemplate(std::type_index type,
                                                                                    std::string_view typeName) const {
  const auto found = templates_.find(type);
  if (found == templates_.end())
    throw Platform::KeyNotFoundException(Platform::Format("The popup type {0} has no template.", typeName));
  return Platform::Templates::Instantiate(found->second);
}

// --- the loading indicator ---

bool AppManager::PopupManager::IsLoading() const { return loadingPopup_ && !loadingPopup_->IsDestroyRequested(); }

// The scene is dropped here, so the matching RemoveTask goes by whichever scene is active when it
// is called. ShowLoading holds on to its scene instead.
void AppManager::PopupManager::AddTask() { (void)OpenScope(); }

void AppManager::PopupManager::RemoveTask(bool destroyPopup) {
  CloseScope(Platform::SceneManager::ActiveScene(), destroyPopup);
}

std::shared_ptr<Platform::Scene> AppManager::PopupManager::OpenScope() {
  auto scene = Platform::SceneManager::ActiveScene();
  // The scopes of an earlier scene closed with it (and its indicator with them).
  if (!SameScene(loadingScene_, scene)) {
    loadingScene_ = scene;
    // Scopes left open in the earlier scene must not count here: with two of them carried over,
    // the first scope of the new scene would make three, and closing it would not hide the
    // indicator.
    loadingTasks_ = 0;
  }
  ++loadingTasks_;
  // A popup already asked to be destroyed counts as absent, so a fresh one is shown even when
  // other scopes are still open.
  if (!IsLoading()) loadingPopup_ = Show<LoadingPopupScript>();
  return scene;
}

void AppManager::PopupManager::CloseScope(const std::shared_ptr<Platform::Scene>& scene, bool destroyPopup) {
  if (!SameScene(loadingScene_, scene)) return;
  // The value before the decrement decides: with two scopes open the first close sees 2 and leaves
  // the indicator, the second sees 1 and hides it. Without destroyPopup the count still drops but
  // the popup stays up.
  const auto before = loadingTasks_--;
  if (before == 1 && destroyPopup) ForceHideLoading();
}

// Leaves the scope count alone, so scopes still open can close in the usual way, and the next
// OpenScope shows a new popup.
void AppManager::PopupManager::ForceHideLoading() {
  if (IsLoading()) loadingPopup_->Close();
  loadingPopup_.reset();
}

Task<> AppManager::PopupManager::ShowLoading(Task<> taskToAwait, bool autoRemove) {
  const auto self = weak_from_this().lock();  // kept alive while the scope is open
  // Taken before the first wait, since another scene may be active by the time the task ends.
  const auto scene = OpenScope();
  std::exception_ptr failure;
  try {
    co_await std::move(taskToAwait);
    // Keeps the indicator up until the client's outstanding updates are finished too. A failed
    // task skips this wait.
    if (autoRemove) co_await WaitForClient();
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached on success and failure alike, which is why the exception is stored first and rethrown
  // only after the scope is closed.
  CloseScope(scene, autoRemove);
  if (failure) std::rethrow_exception(failure);
}

Task<> AppManager::PopupManager::WaitForClient() const {
  // Without a database manager (start-up stopped early) there is nothing to wait for.
  if (!AppManager::HasDatabase()) co_return;
  const auto client = AppManager::Database()->Client();
  if (!client) co_return;
  // Failed updates were logged and reported by the client already.
  static_cast<void>(co_await client->WaitUntilFinished());
}

// --- native dialogs ---

Task<bool> AppManager::PopupManager::GetConfirm(std::string title, std::string text) {
  const auto dialogs = Platform::ServiceLocator::GetNativeDialogs();
  std::vector<std::string> actions{"Yes", "No"};
  const auto pressed =
      co_await Platform::ReleaseContext(dialogs->ShowDialog(std::move(title), std::move(text), std::move(actions)));
  // The answer is the pressed button's label, so this text must match the one in the actions list.
  // Every other answer counts as a refusal.
  co_return pressed == "Yes";
}

Task<TryResult<std::int64_t>> AppManager::PopupManager::GetPick(PickerKind type, std::int64_t selectedItem) {
  Utilities::CheckMainThread("GetPick");
  // A pick still pending can no longer be answered: it fails rather than hangs.
  pickerTask_->Complete(std::nullopt);
  const PickSource source;
  // Set before the plug-in is called, so an answer arriving during the call finds its pick. The
  // local copy shares the same task and stays usable after Complete has emptied the pending slot.
  pickerTask_->pending = source;
  try {
    pluginObject_->Call("showPicker", ShowPickerArguments(type, selectedItem));
  } catch (...) {
    // The picker did not open, so the slot is emptied and the caller gets the exception instead of
    // a task without an answer.
    pickerTask_->pending.reset();
    throw;
  }
  co_return co_await Platform::ReleaseContext(source.GetTask());
}

bool AppManager::PopupManager::PickState::Complete(std::optional<std::int64_t> value) {
  if (!pending) return false;
  // The slot is emptied before the result is set: if completing runs the waiting code at once and
  // that starts a new pick, clearing afterwards would erase the new one.
  const PickSource source = std::move(*pending);
  pending.reset();
  // Tests whether a value is present, not the number itself, so a picked 0, which is midnight for
  // a time, is still a success.
  source.TrySetResult(value ? TryResult<std::int64_t>(*value) : TryResult<std::int64_t>(false));
  return true;
}

Task<TryResult<DateTime>> AppManager::PopupManager::GetDate() { return GetDate(DateTime::Now()); }

Task<TryResult<DateTime>> AppManager::PopupManager::GetDate(DateTime startDate) {
  const auto picked = co_await Platform::ReleaseContext(GetPick(PickerKind::Date, DateTimeToUnix(startDate.Date())));
  if (!picked) co_return TryResult<DateTime>(false);
  // Reads the answer as UTC and keeps its calendar day, so 86400 gives 2 January 1970 in every
  // device time zone.
  const DateTime day = UnixToDateTime(picked.value).UtcDateTime().Date();
  // Drops the UTC mark, leaving a plain day that a caller can place in the zone it needs, as
  // GetDateTime does with local time.
  co_return TryResult<DateTime>(DateTime::SpecifyKind(day, Platform::DateTimeKind::Unspecified));
}

Task<TryResult<TimeSpan>> AppManager::PopupManager::GetTime() { return GetTime(DateTime::Now().TimeOfDay()); }

Task<TryResult<TimeSpan>> AppManager::PopupManager::GetTime(TimeSpan startTime) {
  // Time of day is sent as seconds since midnight with fractions cut off: 09:30:00.5 goes out as
  // 34200.
  const auto picked =
      co_await Platform::ReleaseContext(GetPick(PickerKind::Time, startTime.Ticks() / TimeSpan::TicksPerSecond));
  if (!picked) co_return TryResult<TimeSpan>(false);
  co_return TryResult<TimeSpan>(TimeSpan(picked.value * TimeSpan::TicksPerSecond));
}

Task<TryResult<DateTimeOffset>> AppManager::PopupManager::GetDateTime(DateTime startDate) {
  // Not released: the time pick must start on the main thread again.
  const auto date = co_await GetDate(startDate);
  // A cancelled date ends the whole pick, and the time picker is not opened.
  if (!date) co_return TryResult<DateTimeOffset>(false);
  const auto time = co_await GetTime(startDate.TimeOfDay());
  if (!time) co_return TryResult<DateTimeOffset>(false);
  // The picked time is added to midnight of the picked day and the sum is marked as local, so 5
  // March and 14:30 become 14:30 that day with the device's offset.
  co_return TryResult<DateTimeOffset>(
      DateTimeOffset(DateTime::SpecifyKind(date.value.Add(time.value), Platform::DateTimeKind::Local)));
}

DateTimeOffset AppManager::PopupManager::UnixToDateTime(std::int64_t unixSeconds) {
  return DateTimeOffset::FromUnixTimeSeconds(unixSeconds);
}

std::int64_t AppManager::PopupManager::DateTimeToUnix(DateTime dateTime) {
  // DateTimeOffset reads every time not marked as UTC as local.
  return DateTimeOffset(dateTime).ToUnixTimeSeconds();
}

// --- the receiver ---

void AppManager::PopupManager::NativePicker::Initialize(PopupManager& popupManager) {
  // Holds the pick state weakly rather than the manager, so an answer that comes after the manager
  // is gone finds nothing instead of a dangling pointer.
  manager_ = popupManager.pickerTask_;
  const auto receivers = Platform::ServiceLocator::GetMessageReceivers();
  const std::string name = Owner()->Name();
  picked_ = receivers->Register(name, "ItemPicked", [this](const std::string& message) { ItemPicked(message); });
  canceled_ =
      receivers->Register(name, "PickerCanceled", [this](const std::string& message) { PickerCanceled(message); });
}

void AppManager::PopupManager::NativePicker::ItemPicked(const std::string& message) {
  const auto value = ParseDecimal(message);
  if (!value)
    Platform::Log::Warning(Platform::Format("The picker answered \"{0}\", which is not a whole number.", message));
  // Passed on even when unreadable, because the waiting GetPick would otherwise hang.
  Answer(value);
}

void AppManager::PopupManager::NativePicker::PickerCanceled(const std::string&) { Answer(std::nullopt); }

void AppManager::PopupManager::NativePicker::Answer(std::optional<std::int64_t> value) const {
  const auto state = manager_.lock();
  // Covers both a manager that is gone and an empty slot, such as a second answer to a pick
  // already completed.
  if (!state || !state->Complete(value)) Platform::Log::Warning("The picker answered with no pick pending.");
}

void AppManager::PopupManager::NativePicker::OnDestroy() {
  // The registered callbacks capture a bare pointer to this component, so both registrations are
  // given up before it goes away.
  picked_ = {};
  canceled_ = {};
}

}  // namespace Kelvora::App

/*
 * Drives the engine one Tick at a time and turns test actions into engine input. Step ticks frames
 * of the fixed length, while AdvanceBy ticks against a clock and may shorten its last frame. Most
 * UI actions look up their target first, so a wrong path throws before anything is sent or
 * stepped, then act through the event system or the control and step one frame. Log messages
 * arrive through a subscription into a list guarded by a mutex, and the log queries work on copies
 * of it.
 */
#include "Platform/Testing/Driver.h"

#include <cmath>
#include <thread>

#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/ThreadPool.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/ReorderableList.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Platform::Testing {

Driver::Driver(double frameSeconds) : frameSeconds_(frameSeconds) {
  // The negated comparison also rejects NaN, which compares false with everything; isfinite then
  // rejects infinity.
  if (!(frameSeconds > 0) || !std::isfinite(frameSeconds))
    throw ArgumentOutOfRangeException("frameSeconds", "A frame must last a positive time.");
  // The handler captures this, so the subscription must end before the log and its mutex go. It is
  // the last member declared and therefore the first destroyed.
  logSubscription_ =
      Log::MessageReceived().Subscribe([this](const std::string& text, const std::string& stackText, LogKind kind) {
        std::lock_guard lock(logMutex_);
        log_.push_back({text, stackText, kind});
      });
}

void Driver::Step(int frames) {
  for (int i = 0; i < frames; ++i) Engine::Instance().Tick(frameSeconds_);
}

namespace {
// Steps frames of `frame` seconds until `elapsed()` reaches `seconds`; the last frame is cut
// short when scale lets it land exactly.
void AdvanceBy(double frame, double seconds, double scale, const std::function<double()>& now) {
  const double end = now() + seconds;
  while (true) {
    // Dividing by the scale turns clock seconds into frame seconds. With frames of 1/30 s, scale 2
    // and 0.1 game seconds to pass, 0.05 s remain: one full frame, then one of about 0.0167 s.
    double remaining = (end - now()) / scale;
    // The tolerance keeps a rounding remainder from costing an extra, almost empty frame. Zero or
    // negative seconds step no frame at all.
    if (remaining <= 1e-9) break;
    Engine::Instance().Tick(remaining < frame ? remaining : frame);
  }
}
}  // namespace

void Driver::AdvanceGameTime(double seconds) {
  // At scale 0 the game clock would stand still and AdvanceBy would never reach its end.
  if (Time::TimeScale() <= 0) throw InvalidOperationException("Game time does not pass while the time scale is 0.");
  AdvanceBy(frameSeconds_, seconds, Time::TimeScale(), [] { return Time::GameTime(); });
}

void Driver::AdvanceRealTime(double seconds) {
  AdvanceBy(frameSeconds_, seconds, 1.0, [] { return Time::RealTime(); });
}

void Driver::RunUntil(const std::function<bool()>& condition, int maxFrames, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (int frame = 0; !condition(); ++frame) {
    // The limits are tested only after the condition failed, so a condition met by the last
    // allowed frame still succeeds: with maxFrames 3 it is checked up to four times around three
    // steps.
    if (frame >= maxFrames || std::chrono::steady_clock::now() > deadline)
      throw TimeoutException(Format("The condition did not hold within {0} frames.", frame));
    // Give pool work a moment when the main thread has nothing of its own to do.
    if (MainThreadQueue::Instance().Empty() && Engine::Instance().IsIdle() && !ThreadPool::Instance().IsIdle())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Step();
  }
}

bool Driver::IsIdle() const {
  // The pool first: a pool job posts its continuation to the main queue before it counts as
  // finished, so a pool seen idle has posted all it will, and the queue read after it holds that.
  // Read the other way round, a job finishing between the two reads leaves its continuation
  // unseen and the run stops one step short.
  if (!ThreadPool::Instance().IsIdle()) return false;
  return MainThreadQueue::Instance().Empty() && Engine::Instance().IsIdle();
}

void Driver::RunUntilIdle(int maxFrames, std::chrono::milliseconds timeout) {
  // This step is unconditional and not counted in maxFrames, so up to maxFrames + 1 frames may
  // run.
  Step();
  RunUntil([this] { return IsIdle(); }, maxFrames, timeout);
}

void Driver::PressBack() { PressKey(KeyCode::Escape); }

void Driver::PressKey(KeyCode key) {
  Input::InjectKeyDown(key);
  Step();
}

void Driver::PressMouseButton(int button) {
  Input::InjectMouseButtonDown(button);
  Step();
}

std::shared_ptr<GameObject> Driver::Find(std::string_view path) const { return SceneManager::Find(path, true); }

std::shared_ptr<GameObject> Driver::Get(std::string_view path) const {
  auto object = Find(path);
  if (!object) throw KeyNotFoundException(Format("No object at {0}.", path));
  return object;
}

void Driver::Click(std::string_view path) {
  // Holding the pointer keeps the object alive through its own click, even if a handler removes it
  // from the scene.
  auto object = Get(path);
  EventSystem::Click(*object);
  PressMouseButton(0);
}

std::shared_ptr<GameObject> Driver::ClickAt(Vector2 screenPoint) {
  auto object = EventSystem::ClickAt(screenPoint);
  PressMouseButton(0);
  return object;
}

// Unlike the other pointer actions, entering and leaving step no frame; call Step when the effect
// needs one.
void Driver::PointerEnter(std::string_view path) { EventSystem::PointerEnter(*Get(path)); }

void Driver::PointerExit(std::string_view path) { EventSystem::PointerExit(*Get(path)); }

void Driver::TypeText(std::string_view path, std::string_view text) {
  auto field = GetComponent<InputField>(path);
  if (!field->IsFocused()) EventSystem::Click(*field->Owner());
  field->TypeText(text);
  Step();
}

void Driver::EndEdit(std::string_view path, KeyboardStatus status) {
  auto field = GetComponent<InputField>(path);
  // The status is set before the field is deactivated, so it is already in place when the edit
  // ends. A field without focus or keyboard is only deactivated.
  if (field->IsFocused() && field->Keyboard()) field->Keyboard()->SetStatus(status);
  field->DeactivateInputField();
  Step();
}

void Driver::SelectOption(std::string_view path, int index) {
  auto dropdown = GetComponent<Dropdown>(path);
  if (!dropdown->IsExpanded()) EventSystem::Click(*dropdown->Owner());
  // Checked again because a dropdown that ignored the click is still closed, and then no option
  // may be chosen.
  if (dropdown->IsExpanded()) dropdown->ChooseOption(index);
  Step();
}

void Driver::SetToggle(std::string_view path, bool on) {
  auto toggle = GetComponent<Toggle>(path);
  // Clicking instead of assigning the state means a toggle that refuses input keeps its old value.
  if (toggle->IsOn() != on) EventSystem::Click(*toggle->Owner());
  Step();
}

void Driver::Drop(std::string_view listPath, int from, int to) {
  // The result of the drop is discarded, so a caller must read the list to learn whether the row
  // moved.
  auto list = GetComponent<ReorderableList>(listPath);
  (void)list->Drop(from, to);
  Step();
}

void Driver::Scroll(std::string_view path, Vector2 delta) {
  PointerEventData data;
  data.ScrollDelta = delta;
  EventSystem::Scroll(*Get(path), data);
  Step();
}

std::string Driver::ReadText(std::string_view path) const {
  auto object = Get(path);
  // The field comes first because the Text objects below it need not hold its value.
  if (auto field = object->GetComponent<InputField>()) return field->Text();
  auto text = object->GetComponentInChildren<Text>(true);
  if (!text) throw KeyNotFoundException(Format("The object {0} shows no text.", path));
  return text->GetText();
}

// An object without shown texts gives an empty list, where ReadText throws.
std::vector<std::string> Driver::ReadTexts(std::string_view path) const {
  std::vector<std::string> texts;
  for (const auto& text : Get(path)->GetComponentsInChildren<Text>())
    if (text->Enabled()) texts.push_back(text->GetText());
  return texts;
}

std::vector<LogEntry> Driver::LogMessages() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

std::vector<LogEntry> Driver::LogMessages(LogKind kind) const {
  std::vector<LogEntry> found;
  // Entries are moved out of the temporary copy, which lives until the loop ends; log_ itself
  // stays whole.
  for (auto& entry : LogMessages())
    if (entry.Kind == kind) found.push_back(std::move(entry));
  return found;
}

bool Driver::Logged(LogKind kind, std::string_view text) const {
  // The search is case-sensitive, and an empty text matches any entry of the kind.
  for (const auto& entry : LogMessages())
    if (entry.Kind == kind && entry.Text.find(text) != std::string::npos) return true;
  return false;
}

void Driver::ClearLog() {
  std::lock_guard lock(logMutex_);
  log_.clear();
}

}  // namespace Platform::Testing

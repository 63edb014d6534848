// Driver: runs the engine for a test, frame by frame and deterministically.
//
//   Platform::Testing::Driver driver;                  // frames of 1/30 s
//   driver.Step();                                     // one frame
//   driver.AdvanceGameTime(2.5);                       // frames until 2.5 game seconds passed
//   driver.RunUntil([&] { return loaded; });           // throws TimeoutException when it never holds
//   driver.PressBack();                                // Escape, seen during exactly one frame
//   auto back = driver.GetComponent<BackButton>("Canvas/Header/Back");
//   EXPECT_TRUE(driver.Logged(LogKind::Exception, "boom"));
//   driver.Click("Canvas/Header/Back");                // a tap on the object, then one frame
//   driver.ClickAt({540, 120});                        // a tap at a screen point, then one frame
//   driver.TypeText("Canvas/Form/Email", "a@b.org");   // focuses the field, types, one frame
//   driver.EndEdit("Canvas/Form/Email");               // the keyboard's done key, one frame
//   driver.ReadTexts("Canvas/Form");                   // every shown text below, in order
//   driver.Drop("Canvas/Tasks", 1, 0);                 // a reorderable list's second row first
//   driver.ReadText("Canvas/Tasks/Rows/#1/Name");      // "#N": the child at sibling index N
//
// The UI actions go through the event system as a user's input would, so an inactive,
// disabled or non-interactable control ignores them; each then steps one frame with the
// primary pointer (or nothing) down. A path that names no object throws KeyNotFoundException,
// an object without the control the action needs throws KeyNotFoundException too.
//
// Each frame lasts FrameSeconds() of real time, and game time advances by that times the time
// scale, so two runs of one fixture give the same callbacks in the same frames. Work on the
// thread pool runs in real time; RunUntil and RunUntilIdle wait for it.
//
// Thread rule: main thread only (the engine's main thread).
// Ownership: records every log message from its construction on.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/OnScreenKeyboard.h"
#include "Platform/Engine/Vector.h"

namespace Platform::Testing {

struct LogEntry {
  std::string Text;
  std::string StackText;
  LogKind Kind;
};

class Driver final {
 public:
  explicit Driver(double frameSeconds = 1.0 / 30);
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  [[nodiscard]] double FrameSeconds() const noexcept { return frameSeconds_; }

  void Step(int frames = 1);
  // Steps whole frames until at least `seconds` of game time passed (the last frame may be
  // shorter so the total is exact). Throws InvalidOperationException while the time scale is 0.
  void AdvanceGameTime(double seconds);
  // The same for real time.
  void AdvanceRealTime(double seconds);
  // Steps until condition holds (checked before each frame). Throws TimeoutException after
  // maxFrames frames or `timeout` of wall-clock time.
  void RunUntil(const std::function<bool()>& condition, int maxFrames = 10'000,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Steps until nothing is left to do without time passing: the main-thread queue is empty,
  // the thread pool is idle and the engine is idle (see Engine::IsIdle). At least one frame.
  void RunUntilIdle(int maxFrames = 10'000, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  [[nodiscard]] bool IsIdle() const;

  // Escape down for exactly the next frame, which is stepped.
  void PressBack();
  void PressKey(KeyCode key);
  void PressMouseButton(int button);

  // By object path from the roots ("Canvas/Header/Back"), inactive objects included.
  [[nodiscard]] std::shared_ptr<GameObject> Find(std::string_view path) const;
  // The same, throwing KeyNotFoundException when nothing is there.
  [[nodiscard]] std::shared_ptr<GameObject> Get(std::string_view path) const;
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> GetComponent(std::string_view path) const {
    auto component = Get(path)->GetComponent<T>();
    if (!component) throw KeyNotFoundException(Format("The object {0} has no component {1}.", path, TypeName<T>()));
    return component;
  }

  // --- UI input by object path ---
  // Pointer down, up and click on the object (routed to the first handler upwards), then a frame
  // with the primary pointer down.
  void Click(std::string_view path);
  // A tap at a screen point (pixels, origin top left), after laying out what changed: the object
  // Layout::HitTest finds there gets what Click gives; a tap on nothing clears the selection.
  // Then a frame as for Click. Answers the object hit, or null.
  std::shared_ptr<GameObject> ClickAt(Vector2 screenPoint);
  void PointerEnter(std::string_view path);
  void PointerExit(std::string_view path);
  // Focuses the InputField at path (when it may be focused) and types text into it, then a frame.
  void TypeText(std::string_view path, std::string_view text);
  // Ends the edit of the InputField at path; its keyboard, when open, first gets `status`.
  void EndEdit(std::string_view path, KeyboardStatus status = KeyboardStatus::Done);
  // Opens the Dropdown at path and chooses option index, as two taps would, then a frame.
  void SelectOption(std::string_view path, int index);
  // Taps the Toggle at path when its state differs from on, then a frame.
  void SetToggle(std::string_view path, bool on);
  // Drags the element at index `from` of the ReorderableList at listPath to index `to` and drops
  // it there, as a user's drag would, then a frame; a list that may not be dragged ignores it.
  void Drop(std::string_view listPath, int from, int to);
  // A scroll over the object (delta in notches; positive y scrolls up), then a frame.
  void Scroll(std::string_view path, Vector2 delta);
  // The text shown by the object: an InputField's text, else the first Text at or below it.
  [[nodiscard]] std::string ReadText(std::string_view path) const;
  // The texts of every Text at or below the object that is active in the hierarchy, in order.
  [[nodiscard]] std::vector<std::string> ReadTexts(std::string_view path) const;

  [[nodiscard]] std::vector<LogEntry> LogMessages() const;
  [[nodiscard]] std::vector<LogEntry> LogMessages(LogKind kind) const;
  // Whether a message of kind whose text contains `text` was logged.
  [[nodiscard]] bool Logged(LogKind kind, std::string_view text) const;
  void ClearLog();

 private:
  double frameSeconds_;
  mutable std::mutex logMutex_;
  std::vector<LogEntry> log_;
  Subscription logSubscription_;
};

}  // namespace Platform::Testing

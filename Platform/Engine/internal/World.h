// The engine's state and the operations the public types share. Not for use outside
// Platform/Engine.
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/TimeSpan.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/GuardedEvent.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/Scene.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Templates.h"

namespace Platform {
class SpriteAsset;
}

namespace Platform::internal {

struct LayoutWorldState;

struct RoutineState {
  std::weak_ptr<Component> owner;
  Routine::Handle handle;
  bool running = false;        // being resumed right now
  bool stopRequested = false;  // stopped while running; destroyed once it suspends
  bool finished = false;
  ~RoutineState();
};

struct World {
  // --- clocks ---
  double deltaTime = 0, unscaledDeltaTime = 0, gameTime = 0, realTime = 0;
  double timeScale = 1, fixedDeltaTime = 0.02, fixedAccumulator = 0;
  std::int64_t frameCount = 0, fixedStepCount = 0;
  std::optional<DateTime> pinnedUtc;
  double realTimeAtPin = 0;
  std::optional<TimeSpan> localOffset;

  // --- input ---
  std::set<KeyCode> keysDown, keysInjected;
  std::set<int> buttonsDown, buttonsInjected;
  // What is held: as seen this frame, and as the injections since say for the next one.
  std::set<KeyCode> keysHeld, keysHeldInjected;
  std::set<int> buttonsHeld, buttonsHeldInjected;

  // --- scenes and objects ---
  std::shared_ptr<Scene> keptScene = std::make_shared<Scene>("KeptAcrossLoads");
  std::shared_ptr<Scene> activeScene = std::make_shared<Scene>("");
  std::map<std::string, SceneManager::Builder, std::less<>> sceneBuilders;
  std::vector<std::pair<std::string, Templates::Builder>> templates;
  std::map<std::string, std::any, std::less<>> resources;             // Resources
  std::map<std::int32_t, std::shared_ptr<SpriteAsset>> spriteAssets;  // TextSprites, by name hash
  std::vector<std::shared_ptr<SceneLoadOperation>> pendingLoads;
  GuardedEvent<const Scene&> sceneLoaded{[](std::exception_ptr error) { ReportSceneLoadedFailure(error); }};
  int buildDepth = 0;
  std::vector<std::weak_ptr<GameObject>> unbuilt;  // created during the current build
  std::vector<std::shared_ptr<Object>> pendingDestroy;
  std::vector<std::weak_ptr<Component>> pendingStart;
  std::vector<std::shared_ptr<RoutineState>> routines;
  bool inFrame = false;
  std::shared_ptr<LayoutWorldState> layout;  // the layout pass's (Platform/Engine/UI/internal)

  static void ReportSceneLoadedFailure(std::exception_ptr error);
  static World& Current();
  static void Replace();

  void CheckMainThread(const char* operation) const;
  static std::string TypeNameOf(const Component& c);

  // --- callbacks; each catches and logs what the hook throws ---
  void Call(Component& c, void (Component::*hook)(), const char* hookName);
  static void LogFailure(std::exception_ptr error, const Component* c, const char* hookName);

  // --- lifecycle ---
  void Activate(Component& c);    // Awake (once), OnEnable, queue Start
  void Deactivate(Component& c);  // OnDisable when enabled
  void ActivateTree(GameObject& o);
  void DeactivateTree(GameObject& o);
  void OnAttached(GameObject& o, const std::shared_ptr<Component>& c);
  void RequestDestroy(Object& object);
  void DestroyNow(GameObject& o);
  void DestroyNow(Component& c);
  void FlushDestroys();
  // Objects created between BeginBuild and EndBuild wait for the outermost EndBuild, which
  // makes them live and wakes them in search order (one tree made: that tree alone).
  std::size_t BeginBuild();
  void EndBuild();
  // A failed build: the objects created since BeginBuild vanish without callbacks.
  void AbandonBuild(std::size_t marker);
  void WakePending();
  void AddRoot(const std::shared_ptr<Scene>& scene, const std::shared_ptr<GameObject>& o);
  void RemoveFromParent(GameObject& o);

  // --- routines ---
  RoutineHandle Start(Component& owner, Routine routine);
  void Resume(const std::shared_ptr<RoutineState>& state);
  void StopRoutinesOf(const Component& owner);
  void Stop(RoutineState& state);
  [[nodiscard]] bool IsDue(const RoutineState& state) const;
  void ResumeDue(bool fixedStep);

  // --- frame phases ---
  void AdvanceClocks(double realDelta);
  void LatchInput();
  void DrainMainThreadQueue();
  void RunFixedSteps();
  void StartPending();
  void RunUpdate();
  void RunLateUpdate();
  void AdvanceSceneLoading();
  void LoadScene(SceneLoadOperation& operation);
  void DestroyAll();

  [[nodiscard]] std::vector<std::shared_ptr<GameObject>> Roots() const;
  [[nodiscard]] std::vector<std::shared_ptr<Component>> Collect(bool includeInactive, bool liveOnly) const;
  [[nodiscard]] bool IsIdle() const;

  std::thread::id mainThread;
};

}  // namespace Platform::internal

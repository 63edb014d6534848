/*
 * Runs the engine's frame: clocks and input, routines, the Awake to OnDestroy hooks of components,
 * and scene changes. Work moves through queues in World: objects made during a build wait in
 * unbuilt until EndBuild makes them live, Activate queues components for StartPending, and destroy
 * requests wait for FlushDestroys. Hooks and routines can change these lists while they are being
 * walked, so loops that call them work on copies or by index. Flags such as awoken_, enableCalled_
 * and destroyed_ are set before or after a hook on purpose, since that order decides what a
 * re-entrant call does.
 */
#include "Platform/Engine/internal/World.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <unordered_set>

#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Layout.h"

namespace Platform::internal {

namespace {

// Never destroyed: at process exit other statics (the log, the async runtime) may be gone
// already, and the world's objects must not outlive them in their destructors.
std::unique_ptr<World>& CurrentSlot() {
  static auto* world = new std::unique_ptr<World>();
  return *world;
}

// Frame durations add up with rounding; a wait due at 2.5 s is over after frames summing to 2.4999999999.
constexpr double kTimeTolerance = 1e-9;

// The log and MainThread keep their own record of the main thread, so a new world sets them
// together with its own.
void RecordMainThread(World& world) {
  world.mainThread = std::this_thread::get_id();
  Log::SetMainThread(world.mainThread);
  MainThread::Record();
}

}  // namespace

// Frees a coroutine frame that Stop never reached. Stop clears the handle when it destroys the
// frame, so the two cannot destroy it twice.
RoutineState::~RoutineState() {
  if (handle) handle.destroy();
}

World& World::Current() {
  auto& slot = CurrentSlot();
  // The first caller creates the world, and its thread becomes the main thread.
  if (!slot) {
    slot = std::make_unique<World>();
    RecordMainThread(*slot);
  }
  return *slot;
}

void World::Replace() {
  auto& slot = CurrentSlot();
  if (slot) {
    // The calling thread takes over the old world before tearing it down; otherwise an OnDestroy
    // handler that requests a destroy would fail CheckMainThread when Replace runs on another
    // thread.
    slot->mainThread = std::this_thread::get_id();
    slot->DestroyAll();
  }
  // The old world stays reachable until the new one is in place, so that destructors of
  // routine frames that touch the engine still find one.
  auto old = std::exchange(slot, std::make_unique<World>());
  RecordMainThread(*slot);
  Log::DropQueued();
  old.reset();
}

void World::ReportSceneLoadedFailure(std::exception_ptr error) {
  Log::Exception(error, Format("SceneLoaded handler of scene {0}", Current().activeScene->Name()));
}

void World::CheckMainThread(const char* operation) const {
  if (std::this_thread::get_id() != mainThread)
    throw InvalidOperationException(Format("{0} can only be called from the main thread.", operation));
}

std::string World::TypeNameOf(const Component& c) {
  const char* mangled = typeid(c).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // A failed demangling falls back to the mangled name, and freeing the null pointer is then
  // harmless.
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  // Removes each occurrence, since template arguments can carry the marker too: "Game::(anonymous
  // namespace)::Door" becomes "Game::Door" before the qualifiers are stripped.
  for (std::string anonymous = "(anonymous namespace)::";;) {
    auto at = name.find(anonymous);
    if (at == std::string::npos) break;
    name.erase(at, anonymous.size());
  }
  return StripQualifiers(name);
}

// The component may be null, as for a routine whose owner is gone; the hook name alone then labels
// the log entry.
void World::LogFailure(std::exception_ptr error, const Component* c, const char* hookName) {
  std::string where;
  if (c) {
    where = Format("{0} ({1} of {2})", c->Path(), hookName, TypeNameOf(*c));
  } else {
    where = hookName;
  }
  Log::Exception(error, where);
}

void World::Call(Component& c, void (Component::*hook)(), const char* hookName) {
  try {
    (c.*hook)();
  } catch (...) {
    LogFailure(std::current_exception(), &c, hookName);
  }
}

// --- lifecycle ---

void World::Activate(Component& c) {
  auto owner = c.Owner();
  if (!owner || c.destroyed_ || !owner->live_ || !owner->ActiveInHierarchy()) return;
  if (!c.awoken_) {
    // Set before the hook runs, so that a nested Activate does not call Awake again and an Awake
    // that throws is not retried.
    c.awoken_ = true;
    if (!c.startQueued_) {
      c.startQueued_ = true;
      // Queued even when the component is disabled; StartPending holds it back until it is active
      // and enabled.
      pendingStart.push_back(std::static_pointer_cast<Component>(c.shared_from_this()));
    }
    Call(c, &Component::Awake, "Awake");
  }
  // Awake may have disabled or deactivated what it sits on.
  if (c.enabled_ && !c.enableCalled_ && !c.destroyed_ && owner->ActiveInHierarchy()) {
    c.enableCalled_ = true;
    Call(c, &Component::OnEnable, "OnEnable");
  }
}

// enableCalled_ pairs the hooks: OnDisable runs only after an OnEnable, and once for it, however
// often this is called.
void World::Deactivate(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  Call(c, &Component::OnDisable, "OnDisable");
}

void World::ActivateTree(GameObject& o) {
  if (!o.live_ || o.destroyed_ || !o.ActiveInHierarchy()) return;
  // Awake may add components or children, which would invalidate iteration over the real lists. A
  // component added to a live, active object is activated by OnAttached, so the copy does not lose
  // it.
  auto components = o.components_;
  for (const auto& c : components) Activate(*c);
  auto children = o.children_;
  for (const auto& child : children) ActivateTree(*child);
}

void World::DeactivateTree(GameObject& o) {
  auto components = o.components_;
  for (const auto& c : components) Deactivate(*c);
  auto children = o.children_;
  // A child that is itself switched off was inactive already, so its subtree has no OnDisable due.
  for (const auto& child : children)
    if (child->activeSelf_) DeactivateTree(*child);
}

void World::OnAttached(GameObject& o, const std::shared_ptr<Component>& c) {
  Layout::MarkDirty(o);
  // An object still being built is not live yet; its components wait for EndBuild.
  if (o.live_ && o.ActiveInHierarchy()) Activate(*c);
}

void World::RequestDestroy(Object& object) {
  CheckMainThread("Destroy");
  // A repeated request is dropped here, so an object is queued once. The queue's strong reference
  // keeps it alive until the flush.
  if (object.destroyed_ || object.destroyRequested_) return;
  object.destroyRequested_ = true;
  pendingDestroy.push_back(object.shared_from_this());
}

namespace {
void CollectSubtree(const std::shared_ptr<GameObject>& o, std::vector<std::shared_ptr<GameObject>>& out) {
  out.push_back(o);
  for (const auto& child : o->Children()) CollectSubtree(child, out);
}
}  // namespace

// Destroys a whole subtree in separate passes: mark, disable, OnDestroy, then mark destroyed. The
// list holds strong references, so objects that a handler lets go of survive until the last pass.
void World::DestroyNow(GameObject& o) {
  if (o.destroyed_ || o.destroying_) return;
  std::vector<std::shared_ptr<GameObject>> subtree;
  CollectSubtree(std::static_pointer_cast<GameObject>(o.shared_from_this()), subtree);
  for (const auto& each : subtree) {
    // The whole subtree is marked before any hook runs, so a handler that destroys another object
    // of the tree returns at once instead of starting a second teardown.
    each->destroying_ = true;
    each->destroyRequested_ = true;
  }
  // Everything is disabled before anything hears OnDestroy.
  for (const auto& each : subtree) {
    auto components = each->components_;
    for (const auto& c : components)
      if (!c->destroyed_) Deactivate(*c);
  }
  for (const auto& each : subtree) {
    auto components = each->components_;
    for (const auto& c : components) {
      if (c->destroyed_) continue;
      c->destroyRequested_ = true;
      // A component that never heard Awake does not hear OnDestroy either.
      if (c->awoken_) Call(*c, &Component::OnDestroy, "OnDestroy");
    }
  }
  // Only now do the objects count as destroyed; during OnDestroy, handlers could still find the
  // others of the tree undestroyed.
  for (const auto& each : subtree) {
    for (const auto& c : each->components_) {
      c->destroyed_ = true;
      StopRoutinesOf(*c);
    }
    each->destroyed_ = true;
  }
  // Only the top is unlinked. Its descendants stay attached to it and are released with it.
  RemoveFromParent(o);
}

void World::DestroyNow(Component& c) {
  if (c.destroyed_) return;
  // Erasing the component from its owner below may drop the last other reference while c is still
  // in use.
  auto keep = c.shared_from_this();
  c.destroyRequested_ = true;
  Deactivate(c);
  if (c.awoken_) Call(c, &Component::OnDestroy, "OnDestroy");
  c.destroyed_ = true;
  StopRoutinesOf(c);
  if (auto owner = c.Owner()) {
    std::erase_if(owner->components_, [&](const auto& each) { return each.get() == &c; });
    Layout::MarkDirty(*owner);
  }
}

void World::FlushDestroys() {
  // Destroys requested by OnDestroy handlers join the same flush.
  for (std::size_t i = 0; i < pendingDestroy.size(); ++i) {
    // A copy, not a reference: a handler that requests another destroy can make the vector
    // reallocate. For the same reason the loop runs by index.
    auto object = pendingDestroy[i];
    if (auto* o = dynamic_cast<GameObject*>(object.get())) {
      DestroyNow(*o);
    } else if (auto* c = dynamic_cast<Component*>(object.get())) {
      DestroyNow(*c);
    }
  }
  pendingDestroy.clear();
}

std::size_t World::BeginBuild() {
  ++buildDepth;
  // The marker for AbandonBuild: entries from this position on belong to this build or to one
  // nested in it.
  return unbuilt.size();
}

void World::EndBuild() {
  // A nested build leaves its objects in unbuilt for the outermost one.
  if (--buildDepth > 0) return;
  // The list is emptied before anything wakes, because an Awake may run a build of its own.
  auto built = std::exchange(unbuilt, {});
  std::vector<std::shared_ptr<GameObject>> objects;
  std::unordered_set<const GameObject*> made;
  objects.reserve(built.size());
  for (const auto& weak : built)
    if (auto o = weak.lock()) {
      // The objects become live here, before the first Awake below, so an Awake meets a finished
      // tree.
      o->live_ = true;
      made.insert(o.get());
      objects.push_back(std::move(o));
    }
  // A build that made one tree (a copied row, a template) wakes that tree alone: everything
  // live outside it is awake already, and walking the whole world after every copy made a list
  // of n rows cost n walks of a world that grows with it.
  std::shared_ptr<GameObject> top;
  std::size_t tops = 0;
  for (const auto& o : objects) {
    const auto parent = o->parent_.lock();
    // A top is an object without a parent made in this build. A copied row of three objects under
    // an existing list has one top, the row; a scene with five roots has five and takes the full
    // walk, as does a build that made nothing.
    if ((!parent || !made.contains(parent.get())) && ++tops == 1) top = o;
  }
  if (tops == 1) {
    ActivateTree(*top);
  } else {
    WakePending();
  }
}

void World::AbandonBuild(std::size_t marker) {
  --buildDepth;
  // Objects before the marker belong to an enclosing build and stay. Those after it were never
  // live, so no hook is owed to them.
  for (std::size_t i = marker; i < unbuilt.size(); ++i) {
    auto o = unbuilt[i].lock();
    if (!o) continue;
    for (const auto& c : o->components_) {
      c->destroyed_ = true;
      StopRoutinesOf(*c);
    }
    o->destroyed_ = true;
    RemoveFromParent(*o);
  }
  unbuilt.resize(marker);
  if (buildDepth == 0 && !unbuilt.empty()) {
    // An enclosing build cannot exist at depth 0; anything left is from this world's past.
    unbuilt.clear();
  }
}

void World::WakePending() {
  // Walking objects that are awake already is harmless, since Activate skips hooks whose flags are
  // set.
  for (const auto& root : Roots()) ActivateTree(*root);
}

void World::AddRoot(const std::shared_ptr<Scene>& scene, const std::shared_ptr<GameObject>& o) {
  o->scene_ = scene;
  scene->roots_.push_back(o);
}

// The caller must hold a strong reference: erasing the list entry may drop the last other one, and
// the object is written to afterwards.
void World::RemoveFromParent(GameObject& o) {
  if (auto parent = o.parent_.lock()) {
    std::erase_if(parent->children_, [&](const auto& each) { return each.get() == &o; });
    Layout::MarkDirty(*parent);
    o.parent_.reset();
  } else if (auto scene = o.scene_.lock()) {
    std::erase_if(scene->roots_, [&](const auto& each) { return each.get() == &o; });
    o.scene_.reset();
  }
}

// --- routines ---

RoutineHandle World::Start(Component& owner, Routine routine) {
  CheckMainThread("StartRoutine");
  if (owner.destroyed_) throw InvalidOperationException("Cannot start a routine on a destroyed component.");
  // Takes the coroutine frame out of the routine; from here the RoutineState is its owner.
  auto handle = routine.Release();
  if (!handle) throw ArgumentNullException("routine");
  auto state = std::make_shared<RoutineState>();
  state->owner = std::static_pointer_cast<Component>(owner.shared_from_this());
  state->handle = handle;
  routines.push_back(state);
  // The routine runs to its first wait before this call returns. If it ends at once, its entry
  // stays in the list until ResumeDue removes it.
  Resume(state);
  return RoutineHandle(state);
}

void World::Resume(const std::shared_ptr<RoutineState>& state) {
  // While this is set, Stop only records the request, because a routine may stop itself or destroy
  // its owner. The request is carried out below, once the frame has suspended.
  state->running = true;
  state->handle.resume();
  state->running = false;
  if (state->handle.done()) {
    if (auto error = state->handle.promise().error) {
      auto owner = state->owner.lock();
      LogFailure(error, owner.get(), "routine");
    }
    Stop(*state);
  } else if (state->stopRequested) {
    Stop(*state);
  }
}

void World::Stop(RoutineState& state) {
  if (state.finished) return;
  // Destroying a coroutine frame that is executing is undefined behaviour.
  if (state.running) {
    state.stopRequested = true;
    return;
  }
  // Set before the frame is destroyed, so that a destructor of one of its locals that leads back
  // here returns at once.
  state.finished = true;
  if (auto handle = std::exchange(state.handle, nullptr)) handle.destroy();
}

void World::StopRoutinesOf(const Component& owner) {
  auto all = routines;
  for (const auto& state : all) {
    auto o = state->owner.lock();
    // Routines whose owner has already gone are stopped along the way.
    if (!o || o.get() == &owner) Stop(*state);
  }
}

bool World::IsDue(const RoutineState& state) const {
  const auto& wait = state.handle.promise().wait;
  // With wait.frame at 7 nothing is due until frameCount is 8, even a time that is already over.
  if (frameCount <= wait.frame) return false;
  switch (wait.kind) {
    case RoutineWaitKind::NextFrame:
      return true;
    case RoutineWaitKind::GameTime:
      return gameTime + kTimeTolerance >= wait.until;
    case RoutineWaitKind::RealTime:
      return realTime + kTimeTolerance >= wait.until;
    case RoutineWaitKind::Condition:
      // A missing condition counts as met.
      return !wait.condition || wait.condition();
    case RoutineWaitKind::Started:
    // Fixed-step waits are judged in ResumeDue, not here.
    case RoutineWaitKind::FixedStep:
      return false;
  }
  return false;
}

void World::ResumeDue(bool fixedStep) {
  // A routine started during this pass has already run to its first wait and is not in the
  // snapshot. One stopped by an earlier routine is still in it and is skipped below.
  auto snapshot = routines;
  for (const auto& state : snapshot) {
    if (state->finished || state->stopRequested || !state->handle) continue;
    bool due = false;
    if (fixedStep) {
      const auto& wait = state->handle.promise().wait;
      // The step count must have moved past the one the wait recorded, so a routine that waits
      // again during a step resumes in the next one.
      due = wait.kind == RoutineWaitKind::FixedStep && fixedStepCount > wait.fixedStep;
    } else {
      try {
        due = IsDue(*state);
      } catch (...) {
        // A failing wait condition is a failure of the routine: logged, and the routine ends.
        auto owner = state->owner.lock();
        LogFailure(std::current_exception(), owner.get(), "routine");
        Stop(*state);
        continue;
      }
    }
    if (due) Resume(state);
  }
  std::erase_if(routines, [](const auto& state) { return state->finished; });
}

// --- frame phases ---

void World::AdvanceClocks(double realDelta) {
  ++frameCount;
  unscaledDeltaTime = realDelta;
  realTime += realDelta;
  // With timeScale 0.5 a real 0.04 s adds 0.02 s of game time. At 0, game time and fixed steps
  // stand still while realTime and frameCount go on.
  deltaTime = realDelta * timeScale;
  gameTime += deltaTime;
  fixedAccumulator += deltaTime;
}

void World::LatchInput() {
  // Injected presses are moved, so they last one frame; the held sets are copied and last until
  // the injected ones change.
  keysDown = std::exchange(keysInjected, {});
  buttonsDown = std::exchange(buttonsInjected, {});
  keysHeld = keysHeldInjected;
  buttonsHeld = buttonsHeldInjected;
}

void World::DrainMainThreadQueue() {
  // Only what is queued when the phase begins runs now; what it posts waits for the next frame.
  // The queue hands a job's failure to the unhandled-failure sink itself and goes on.
  MainThreadQueue::Instance().Drain();
}

void World::RunFixedSteps() {
  // The remainder carries over: 0.05 s at a step of 0.02 runs two steps and leaves 0.01 for the
  // next frame. The loop needs fixedDeltaTime above zero to end.
  while (fixedAccumulator >= fixedDeltaTime) {
    fixedAccumulator -= fixedDeltaTime;
    ++fixedStepCount;
    ResumeDue(true);
  }
}

void World::StartPending() {
  // Components that a Start adds go into the emptied list and wait for the next call.
  auto pending = std::exchange(pendingStart, {});
  std::vector<std::weak_ptr<Component>> later;
  for (const auto& weak : pending) {
    auto c = weak.lock();
    if (!c || c->destroyed_ || c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      later.push_back(weak);  // starts before the first frame in which it is enabled
      continue;
    }
    c->started_ = true;
    Call(*c, &Component::Start, "Start");
  }
  // Components queued while starting (added by a Start) come after the ones still waiting.
  later.insert(later.end(), pendingStart.begin(), pendingStart.end());
  pendingStart = std::move(later);
}

void World::RunUpdate() {
  // The list is a snapshot, so both conditions are tested just before the call: an earlier Update
  // may have disabled a later component, and one added this frame has not had its Start.
  for (const auto& c : Collect(false, true))
    if (c->started_ && c->IsActiveAndEnabled()) Call(*c, &Component::Update, "Update");
}

void World::RunLateUpdate() {
  for (const auto& c : Collect(false, true))
    if (c->started_ && c->IsActiveAndEnabled()) Call(*c, &Component::LateUpdate, "LateUpdate");
}

void World::AdvanceSceneLoading() {
  // A load requested while these run waits for the next call. Several pending loads run in order,
  // and the last one's scene stays active.
  auto loads = std::exchange(pendingLoads, {});
  for (const auto& load : loads) LoadScene(*load);
}

void World::LoadScene(SceneLoadOperation& operation) {
  const std::string& name = operation.sceneName_;
  auto old = activeScene;
  // The new scene is in place before the old roots are destroyed, so their handlers already see it
  // as active. Objects under keptScene are not touched.
  activeScene = std::make_shared<Scene>(name);
  old->loaded_ = false;
  auto roots = old->roots_;
  for (const auto& root : roots) DestroyNow(*root);

  auto it = sceneBuilders.find(name);
  BeginBuild();
  // A name without a builder gives an empty scene.
  if (it != sceneBuilders.end()) {
    auto builder = it->second;  // a builder may register scenes
    try {
      builder(*activeScene);
    } catch (...) {
      Log::Exception(std::current_exception(), Format("building scene {0}", name));
    }
  }
  // Runs after a failed builder too: what it made before failing is woken and kept.
  EndBuild();
  auto scene = activeScene;
  sceneLoaded.Raise(*scene);
  operation.done_ = true;
}

void World::DestroyAll() {
  for (const auto& root : Roots()) DestroyNow(*root);
  // Handles destroys that the handlers above have requested.
  FlushDestroys();
  pendingStart.clear();
  auto all = routines;
  for (const auto& state : all) Stop(*state);
  routines.clear();
}

std::vector<std::shared_ptr<GameObject>> World::Roots() const {
  // Kept objects come first, so they wake and update before those of the active scene.
  std::vector<std::shared_ptr<GameObject>> roots = keptScene->roots_;
  roots.insert(roots.end(), activeScene->roots_.begin(), activeScene->roots_.end());
  return roots;
}

std::vector<std::shared_ptr<Component>> World::Collect(bool includeInactive, bool liveOnly) const {
  std::vector<std::shared_ptr<Component>> found;
  for (const auto& root : Roots()) {
    root->VisitPreOrder(includeInactive, [&](const GameObject& o) {
      // Leaves out objects of a build that has not ended.
      if (liveOnly && !o.live_) return true;
      for (const auto& c : o.components_)
        if (!c->destroyed_) found.push_back(c);
      return true;
    });
  }
  return found;
}

// Tells whether a next frame would find work without time passing. Waits for a later time
// therefore count as idle, and so do fixed-step waits.
bool World::IsIdle() const {
  if (!pendingDestroy.empty() || !pendingLoads.empty() || !keysInjected.empty() || !buttonsInjected.empty())
    return false;
  // A difference means the next LatchInput would change what is held.
  if (keysHeld != keysHeldInjected || buttonsHeld != buttonsHeldInjected) return false;
  if (Log::HasQueued()) return false;
  for (const auto& weak : pendingStart) {
    auto c = weak.lock();
    // A disabled component waiting for its Start is no work until something enables it.
    if (c && !c->destroyed_ && !c->started_ && c->IsActiveAndEnabled()) return false;
  }
  for (const auto& state : routines) {
    if (state->finished || !state->handle) continue;
    try {
      // Probe as if the next frame had begun without time passing.
      const auto& wait = state->handle.promise().wait;
      switch (wait.kind) {
        case RoutineWaitKind::NextFrame:
          return false;
        case RoutineWaitKind::GameTime:
          if (gameTime + kTimeTolerance >= wait.until) return false;
          break;
        case RoutineWaitKind::RealTime:
          if (realTime + kTimeTolerance >= wait.until) return false;
          break;
        case RoutineWaitKind::Condition:
          // This calls the routine's own condition, so conditions run here in addition to their
          // turn in ResumeDue.
          if (!wait.condition || wait.condition()) return false;
          break;
        default:
          break;
      }
    } catch (...) {
      // A condition that throws is work: ResumeDue would log it and end the routine.
      return false;
    }
  }
  return true;
}

}  // namespace Platform::internal

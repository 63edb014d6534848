// SceneManager: the registry of scene builders, single-mode asynchronous scene loading, the
// scene-loaded event and the fixed search order over the loaded objects.
//
//   SceneManager::Register("SignIn", [](Scene&) { BuildSignIn(); });
//   auto load = SceneManager::LoadSceneAsync("SignIn");
//   while (!load->IsDone()) co_await NextFrame();          // done by the next poll
//   auto handlers = SceneManager::FindComponents<IScreenLoadedHandler>();
//
// A load runs in the frame's scene phase: every object of the old scene except the kept ones
// is destroyed at once (OnDisable / OnDestroy), the builder builds the new scene, its objects
// are woken in pre-order (Awake, OnEnable), SceneLoaded is raised, and the components start
// before their first frame. Search order: kept objects first, then the scene's roots in
// creation order, each depth first in sibling order, components in the order they were added;
// only objects active in the hierarchy.
//
// Thread rule: main thread only; SceneLoaded is raised on the main thread.
// Ownership: the engine holds builders and scenes; a load operation is shared with the caller.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/GuardedEvent.h"
#include "Platform/Engine/Scene.h"

namespace Platform {

// The progress of one scene load.
class SceneLoadOperation final {
 public:
  explicit SceneLoadOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}
  [[nodiscard]] const std::string& SceneName() const noexcept { return sceneName_; }
  // True once the new scene is built, woken and announced.
  [[nodiscard]] bool IsDone() const noexcept { return done_; }

 private:
  friend struct internal::World;
  std::string sceneName_;
  bool done_ = false;
};

class SceneManager final {
 public:
  using Builder = std::function<void(Scene&)>;

  // Registers (or replaces) the builder of a scene name. Throws ArgumentNullException("builder").
  static void Register(std::string name, Builder builder);
  [[nodiscard]] static bool IsRegistered(std::string_view name);
  // Queues a single-mode load, performed in this frame's scene phase (or the next frame's when
  // that phase has passed). Throws KeyNotFoundException for a name without a builder.
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  [[nodiscard]] static std::shared_ptr<Scene> ActiveScene();
  // Raised after a scene is built and woken, before its components start. A handler's failure
  // is logged as an exception; the other handlers still run.
  [[nodiscard]] static GuardedEvent<const Scene&>& SceneLoaded();

  // Every component in the search order (see above); with includeInactive also those below
  // inactive objects.
  [[nodiscard]] static std::vector<std::shared_ptr<Component>> ComponentsInSearchOrder(bool includeInactive = false);
  template <typename T>
  [[nodiscard]] static std::vector<std::shared_ptr<T>> FindComponents(bool includeInactive = false) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& c : ComponentsInSearchOrder(includeInactive))
      if (auto t = std::dynamic_pointer_cast<T>(c)) found.push_back(std::move(t));
    return found;
  }
  template <typename T>
  [[nodiscard]] static std::shared_ptr<T> FindComponent(bool includeInactive = false) {
    for (const auto& c : ComponentsInSearchOrder(includeInactive))
      if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
    return nullptr;
  }
  // The first object, in search order, whose path from its root is path ("Canvas/Header/Back");
  // a lone name matches root objects only. Null when none matches.
  [[nodiscard]] static std::shared_ptr<GameObject> Find(std::string_view path, bool includeInactive = false);
  // The kept objects' roots, then the active scene's roots.
  [[nodiscard]] static std::vector<std::shared_ptr<GameObject>> RootsInSearchOrder();
};

}  // namespace Platform

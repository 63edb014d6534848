// Scene: one loaded set of root objects, built by a registered builder (see SceneManager).
//
//   for (auto& root : SceneManager::ActiveScene()->RootObjects()) ...
//
// Thread rule: main thread only.
// Ownership: the engine holds the loaded scenes; a scene holds its root objects.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

class GameObject;
namespace internal {
struct World;
}

class Scene final {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  // True from the moment it is built until it is unloaded.
  [[nodiscard]] bool IsLoaded() const noexcept { return loaded_; }
  // Root objects in creation order (as moved by SetSiblingIndex).
  [[nodiscard]] const std::vector<std::shared_ptr<GameObject>>& RootObjects() const noexcept { return roots_; }

 private:
  friend struct internal::World;
  friend class GameObject;
  std::string name_;
  bool loaded_ = true;
  std::vector<std::shared_ptr<GameObject>> roots_;
};

}  // namespace Platform

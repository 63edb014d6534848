// PauseObjScript: pauses an object by disabling a chosen set of its components, and, through
// the static AllPaused switch, every initialised pause script at once. While paused, the
// deriving component's per-frame work (NotPausedUpdate) does not run.
//
//   class Mover final : public PauseObjScript {
//    protected:
//     void Awake() override { Initialize({{ComponentType::Of<Spinner>()}}); }
//     void NotPausedUpdate() override { Step(); }
//   };
//   PauseObjScript::SetAllPaused(true);       // every pause script pauses
//
// A script takes part in AllPaused from its first Initialize until it is destroyed (destroyed
// scripts leave the list at the next write of AllPaused); initialising it again does not add
// it twice. Missing component types and components that cannot be switched (transforms, rigid
// bodies) are logged as warnings.
// Thread rule: main thread only; the static list is not locked.
// Ownership: a component; pauseComponents and the static list refer to components, never own
// their objects' lifetimes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/TypeName.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/Transform.h"

namespace TovixTools::Widgets {

class PauseObjScript : public Platform::Component {
 public:
  // A component type to pause: its name and how to find its components on an object.
  struct ComponentType {
    std::string Name;
    std::function<std::vector<std::shared_ptr<Platform::Component>>(const Platform::GameObject&)> Find;

    template <typename T>
    [[nodiscard]] static ComponentType Of() {
      return {Platform::TypeName<T>(), [](const Platform::GameObject& object) {
                std::vector<std::shared_ptr<Platform::Component>> found;
                for (auto& c : object.GetComponents<T>()) found.push_back(c);
                return found;
              }};
    }
  };

  [[nodiscard]] virtual bool Paused() const { return paused_; }
  // Disables (true) or enables (false) every pause component that still exists; destroyed
  // ones leave the list.
  virtual void SetPaused(bool paused);

  virtual void Initialize(const std::optional<std::vector<ComponentType>>& pauseComponentTypes);

  void AddComponentsToPause(const std::vector<std::shared_ptr<Platform::Component>>& components);

  [[nodiscard]] static bool AllPaused() noexcept;
  static void SetAllPaused(bool paused);

  [[nodiscard]] const std::vector<std::shared_ptr<Platform::Component>>& PauseComponents() const noexcept {
    return pauseComponents_;
  }

 protected:
  PauseObjScript() = default;

  void Update() override;
  virtual void NotPausedUpdate() = 0;
  // A copy pauses the copies of the components its original pauses (it joins AllPaused at its
  // own Initialize).
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(transform_, pauseComponents_);
  }

  std::shared_ptr<Platform::Transform> transform_;

 private:
  bool paused_ = false;
  std::vector<std::shared_ptr<Platform::Component>> pauseComponents_;
};

}  // namespace TovixTools::Widgets

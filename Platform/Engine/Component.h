// Component: the base of every behaviour attached to a GameObject.
//
//   class Spinner final : public Platform::Component {
//    protected:
//     void Awake() override { speed_ = 90; }
//     void Update() override { angle_ += speed_ * Platform::Time::DeltaTime(); }
//   };
//   auto spinner = go->AddComponent<Spinner>();
//
// Set-up belongs in Awake, not in the constructor: the engine calls Awake after the object is
// fully constructed and attached, so overrides are reached and Owner() is set.
//
// Thread rule: main thread only.
// Ownership: the owning GameObject holds its components; Owner() is a back-reference.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"

namespace Platform {

class GameObject;
class ReferenceMap;

class Component : public Object {
 public:
  // The object this component is attached to (null once that object is gone).
  [[nodiscard]] std::shared_ptr<GameObject> Owner() const { return owner_.lock(); }
  // The owner's name (empty when detached).
  [[nodiscard]] std::string Name() const override;
  // "Root/Child/Object" of the owner.
  [[nodiscard]] std::string Path() const;

  [[nodiscard]] bool Enabled() const noexcept { return enabled_; }
  // Disabling calls OnDisable (when the component was enabled and live); enabling calls OnEnable.
  void SetEnabled(bool enabled);
  // Awake has run, the component is enabled and its object is active in the hierarchy.
  [[nodiscard]] bool IsActiveAndEnabled() const;

  // Shorthands for the owner's component queries.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> GetComponent() const;
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> GetComponentInParent() const;

  // Starts a routine owned by this component: it runs at once up to its first wait, then the
  // frame loop resumes it. Throws InvalidOperationException on a destroyed component.
  RoutineHandle StartRoutine(Routine routine);
  // Ends one routine of this component (a routine may stop itself; it ends at its next
  // suspension). Stopping a finished routine does nothing.
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  // Copy hook: a component type that can be copied onto another object (object instantiation
  // from an original, object utilities) returns a new, unattached copy of its own settings,
  // normally `return std::make_shared<MyComponent>(*this);`. The copy is attached and woken
  // like any added component. Members that belong to one instance (subscription tokens, live
  // views) are kept in NotCopied<T>, and events in ControlEvent, so the copy starts without
  // them. The default answers null: the type cannot be copied.
  [[nodiscard]] virtual std::shared_ptr<Component> Clone() const { return nullptr; }

 protected:
  Component() = default;
  // Copies of a component start detached: engine state (owner, lifecycle) is never copied.
  Component(const Component& other) : Object(), enabled_(other.enabled_) {}

  // Lifecycle hooks, called only by the engine, in this order:
  //   Awake      once, when the component is first live on an active object (at AddComponent,
  //              or after the scene / template / copy it belongs to is fully built);
  //   OnEnable   right after Awake, and whenever it becomes enabled and active again;
  //   Start      once, before its first Update (in the next frame when added during a frame);
  //   Update     each frame; LateUpdate each frame after the routines have run;
  //   OnDisable  when disabled, deactivated or destroyed while enabled;
  //   OnDestroy  once, when destroyed, if Awake ran.
  // What one hook throws is logged with the object's path; the frame goes on.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Copy hook for references, called only by GameObject::Instantiate on each copy, after the
  // whole tree is copied and before any copy wakes: a type that refers to other objects or
  // components (its own fields, its control events' persistent listeners) re-points them with
  // map.Remap(...) and calls its base's hook first. See ReferenceMap.
  virtual void RemapReferences(const ReferenceMap& map) { (void)map; }

 private:
  friend struct internal::World;
  friend class GameObject;

  std::weak_ptr<GameObject> owner_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not since
  bool started_ = false;
  bool startQueued_ = false;
};

}  // namespace Platform

// The inline component queries above need the full GameObject.
#include "Platform/Engine/GameObject.h"

// GameObject: a named node of a scene, with a parent, children in sibling order, an active
// flag and components.
//
//   auto canvas = GameObject::Create("Canvas");              // a root of the active scene
//   auto back = GameObject::Create("Back", canvas);          // last child of canvas
//   auto button = back->AddComponent<MyButton>(args...);     // Awake runs inside, if live
//   canvas->FindChild("Back");  canvas->Path();              // "Canvas"
//   Destroy(canvas);                                         // at the end of the frame
//
// Objects created while a scene, a template or a copy is being built are woken together
// (pre-order) once the build is complete; all others are live at once.
//
// Thread rule: main thread only; creating, changing and destroying objects elsewhere throws
// "{0} can only be called from the main thread." once the main thread is recorded.
// Ownership: a scene owns its root objects, a parent its children, an object its components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

namespace Platform {

class Scene;

class GameObject final : public Object {
  struct PassKey {};

 public:
  GameObject(PassKey, std::string name) : name_(std::move(name)) {}

  // A new object: the last child of parent, or the last root of the active scene.
  static std::shared_ptr<GameObject> Create(std::string name, const std::shared_ptr<GameObject>& parent = nullptr);
  // A copy of original and its descendants with every component (through Component::Clone),
  // placed as the last child of parent or the last root of the active scene, and woken before
  // it returns. Once the tree is copied, every copied component re-points its references
  // (Component::RemapReferences): a reference to an object or component inside the original
  // tree then refers to its copy, one to anything outside stays, one to a destroyed object is
  // null; only then do the copies wake. Throws NotSupportedException when a component cannot be
  // copied (nothing is left).
  static std::shared_ptr<GameObject> Instantiate(const GameObject& original,
                                                 const std::shared_ptr<GameObject>& parent = nullptr);

  [[nodiscard]] std::string Name() const override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& Tag() const noexcept { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  // "Root/Child/Object".
  [[nodiscard]] std::string Path() const;

  // --- hierarchy ---
  [[nodiscard]] std::shared_ptr<GameObject> Parent() const { return parent_.lock(); }
  [[nodiscard]] std::shared_ptr<GameObject> Root() const;
  [[nodiscard]] const std::vector<std::shared_ptr<GameObject>>& Children() const noexcept { return children_; }
  [[nodiscard]] std::size_t ChildCount() const noexcept { return children_.size(); }
  // Throws ArgumentOutOfRangeException("index") outside [0, ChildCount()).
  [[nodiscard]] std::shared_ptr<GameObject> GetChild(std::size_t index) const;
  // Position among its siblings (or among the roots of its scene).
  [[nodiscard]] std::size_t SiblingIndex() const;
  void SetSiblingIndex(std::size_t index);  // clamped to the last place
  // Moves the object under parent (as its last child), or to the roots of its scene for null.
  // Throws InvalidOperationException when parent is the object itself or one of its descendants.
  void SetParent(const std::shared_ptr<GameObject>& parent);
  // A descendant by relative path "Child/Grandchild" (inactive ones too), or null. A step "#N"
  // names the child at sibling index N (copies share their original's name): "Rows/#2/Name".
  [[nodiscard]] std::shared_ptr<GameObject> FindChild(std::string_view path) const;
  // The scene the object belongs to (the kept-objects scene for objects kept across loads).
  [[nodiscard]] std::shared_ptr<Scene> OwningScene() const;

  // --- activity ---
  [[nodiscard]] bool ActiveSelf() const noexcept { return activeSelf_; }
  // Active itself and every ancestor active.
  [[nodiscard]] bool ActiveInHierarchy() const;
  // Deactivating calls OnDisable on the enabled components below; activating wakes or
  // re-enables them.
  void SetActive(bool active);

  // Moves this root object (with its descendants) to the kept objects, which survive scene
  // loads. Throws InvalidOperationException for an object that has a parent.
  void MarkKeepAcrossLoads();
  [[nodiscard]] bool KeepAcrossLoads() const;

  // --- components ---
  // Constructs T, attaches it, then (when this object is live and active) runs Awake and
  // OnEnable before returning. Throws InvalidOperationException on a destroyed object.
  template <typename T, typename... Args>
  std::shared_ptr<T> AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "T must derive from Component");
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    Attach(component);
    return component;
  }
  // Attaches a copy of source (Component::Clone); throws NotSupportedException when the type
  // cannot be copied.
  std::shared_ptr<Component> AddComponentCopy(const Component& source);

  [[nodiscard]] const std::vector<std::shared_ptr<Component>>& Components() const noexcept { return components_; }

  // The first component of this object that is a T (a class or an interface), or null.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> GetComponent() const {
    for (const auto& c : components_)
      if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
    return nullptr;
  }
  template <typename T>
  [[nodiscard]] std::vector<std::shared_ptr<T>> GetComponents() const {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& c : components_)
      if (auto t = std::dynamic_pointer_cast<T>(c)) found.push_back(std::move(t));
    return found;
  }
  // This object first, then its descendants depth first in sibling order; objects that are not
  // active in the hierarchy are skipped unless includeInactive.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const {
    std::shared_ptr<T> found;
    VisitPreOrder(includeInactive, [&](const GameObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <typename T>
  [[nodiscard]] std::vector<std::shared_ptr<T>> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<std::shared_ptr<T>> found;
    VisitPreOrder(includeInactive, [&](const GameObject& o) {
      for (auto& t : o.GetComponents<T>()) found.push_back(std::move(t));
      return true;
    });
    return found;
  }
  // This object first, then its ancestors up to the root.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr;) {
      if (auto t = o->GetComponent<T>()) return t;
      auto parent = o->parent_.lock();
      o = parent.get();
    }
    return nullptr;
  }

 private:
  friend struct internal::World;
  friend class Component;

  void Attach(const std::shared_ptr<Component>& component);
  // Calls visit(object) in pre-order while it answers true; skips inactive subtrees unless asked.
  template <typename Visit>
  bool VisitPreOrder(bool includeInactive, Visit&& visit) const {
    if (!includeInactive && !ActiveInHierarchy()) return true;
    return VisitFrom(includeInactive, visit);
  }
  template <typename Visit>
  bool VisitFrom(bool includeInactive, Visit& visit) const {
    if (!visit(*this)) return false;
    for (const auto& child : children_) {
      if (!includeInactive && !child->activeSelf_) continue;
      if (!child->VisitFrom(includeInactive, visit)) return false;
    }
    return true;
  }

  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool live_ = true;         // false while its scene, template or copy is being built
  bool destroying_ = false;  // its destruction callbacks are running
  std::weak_ptr<GameObject> parent_;
  std::weak_ptr<Scene> scene_;  // for root objects: the scene holding it
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

template <typename T>
std::shared_ptr<T> Component::GetComponent() const {
  auto owner = Owner();
  return owner ? owner->GetComponent<T>() : nullptr;
}
template <typename T>
std::shared_ptr<T> Component::GetComponentInChildren(bool includeInactive) const {
  auto owner = Owner();
  return owner ? owner->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <typename T>
std::shared_ptr<T> Component::GetComponentInParent() const {
  auto owner = Owner();
  return owner ? owner->GetComponentInParent<T>() : nullptr;
}

}  // namespace Platform

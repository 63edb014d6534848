// ReferenceMap: what a copy of an object tree knows while it re-points references: for every
// object and component of the original tree, its copy. GameObject::Instantiate fills it, then
// hands it to each copied component's Component::RemapReferences, which re-points the fields
// that refer to other objects or components:
//
//   class Row final : public Component {
//     std::shared_ptr<Text> nameText_;          // a child of the row: re-pointed to the copy's
//     std::weak_ptr<GameObject> list_;          // the screen's list: outside the row, kept
//     ControlEvent<> selected_;                 // its persistent listeners are re-pointed too
//    protected:
//     void RemapReferences(const ReferenceMap& map) override {
//       Component::RemapReferences(map);
//       map.Remap(nameText_, list_, selected_);
//     }
//   };
//
// Remap re-points a reference (shared_ptr, weak_ptr or ObjectHandle to an engine object, a
// vector of them, or anything with a Remap(const ReferenceMap&) member such as ControlEvent)
// whose target lies inside the copied tree to the target's copy, and leaves references to
// anything outside as they are. A reference to a destroyed object becomes null (empty).
//
// Thread rule: main thread only, during the copy. Ownership: holds the copies strongly for the
// copy's duration only.
#pragma once

#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Engine/Object.h"

namespace Platform {

class ReferenceMap final {
 public:
  // Records copy as the copy of original.
  void Add(const Object& original, std::shared_ptr<Object> copy) { copies_[&original] = std::move(copy); }
  // The copy of original when it lies inside the copied tree, else null.
  [[nodiscard]] std::shared_ptr<Object> CopyFor(const Object* original) const {
    auto it = copies_.find(original);
    return it == copies_.end() ? nullptr : it->second;
  }
  [[nodiscard]] std::size_t Size() const noexcept { return copies_.size(); }

  template <typename T>
  void Remap(std::shared_ptr<T>& reference) const {
    static_assert(std::is_base_of_v<Object, T>, "references point at engine objects");
    if (!reference) return;
    if (!static_cast<const Object&>(*reference).Exists()) {
      reference = nullptr;
    } else if (auto copy = CopyFor(reference.get())) {
      reference = std::dynamic_pointer_cast<T>(copy);
    }
  }
  template <typename T>
  void Remap(std::weak_ptr<T>& reference) const {
    auto target = reference.lock();
    Remap(target);
    reference = target;
  }
  template <typename T>
  void Remap(ObjectHandle<T>& reference) const {
    auto target = reference.Get();
    Remap(target);
    reference = ObjectHandle<T>(target);
  }
  template <typename T>
  void Remap(std::vector<T>& references) const {
    for (auto& reference : references) Remap(reference);
  }
  // Anything that re-points its own references (a control event's persistent listeners, a
  // struct of scene fields).
  template <typename T>
  requires requires(T& t, const ReferenceMap& map) { t.Remap(map); }
  void Remap(T& remappable) const { remappable.Remap(*this); }
  template <typename First, typename Second, typename... Rest>
  void Remap(First& first, Second& second, Rest&... rest) const {
    Remap(first);
    Remap(second);
    (Remap(rest), ...);
  }

 private:
  std::unordered_map<const Object*, std::shared_ptr<Object>> copies_;
};

}  // namespace Platform

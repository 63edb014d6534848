/*
 * Builds and maintains the object tree: creation, copying, path lookup, reordering, reparenting
 * and activation. Parents hold their children strongly and children point back weakly; a root is
 * listed in a scene instead. Changes to the tree or to an active flag compare the effective active
 * state before and after, and ask World to run activation only when it differs. Instantiate copies
 * a whole tree inside a build, so its components wake only once references have been re-pointed.
 */
#include "Platform/Engine/GameObject.h"

#include <algorithm>
#include <optional>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/internal/World.h"

namespace Platform {

using internal::World;

namespace {

// Empty steps are kept, so "A/" gives "A" and "". The parts are views into path, whose text must
// outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The sibling index of an index step "#N", when part is one.
std::optional<std::size_t> IndexStep(std::string_view part) {
  if (part.size() < 2 || part[0] != '#') return std::nullopt;
  std::size_t value = 0;
  for (const char c : part.substr(1)) {
    // The cap is tested before each multiplication, so value cannot overflow however many digits
    // follow.
    if (c < '0' || c > '9' || value > 1'000'000) return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

std::shared_ptr<GameObject> MatchBelow(const GameObject& from, const std::vector<std::string_view>& parts,
                                       std::size_t index, bool includeInactive) {
  // Copies keep their original's name, so "#N" picks the child at sibling index N; a child that
  // is really named so still wins.
  if (const auto step = IndexStep(parts[index])) {
    // Inactive children count here too: a hidden child really named "#2" still turns off index
    // lookup for that step.
    const bool named = std::any_of(from.Children().begin(), from.Children().end(),
                                   [&](const auto& child) { return child->Name() == parts[index]; });
    if (!named) {
      if (*step >= from.ChildCount()) return nullptr;
      const auto& child = from.Children()[*step];
      // Index N counts inactive siblings as well. If the one at N is inactive and not wanted, the
      // search fails rather than sliding to the next child.
      if (!includeInactive && !child->ActiveSelf()) return nullptr;
      return index + 1 == parts.size() ? child : MatchBelow(*child, parts, index + 1, includeInactive);
    }
  }
  for (const auto& child : from.Children()) {
    if (child->Name() != parts[index] || (!includeInactive && !child->ActiveSelf())) continue;
    if (index + 1 == parts.size()) return child;
    // Siblings may share a name, so a dead end below one of them moves on to the next. With two
    // children "A", of which only the second has "B", "A/B" is still found.
    if (auto found = MatchBelow(*child, parts, index + 1, includeInactive)) return found;
  }
  return nullptr;
}

}  // namespace

namespace internal {
std::shared_ptr<GameObject> FindByPath(const std::vector<std::shared_ptr<GameObject>>& roots, std::string_view path,
                                       bool includeInactive) {
  if (path.empty()) return nullptr;
  auto parts = SplitPath(path);
  for (const auto& root : roots) {
    // Roots match by name only; "#N" steps work from the second part on.
    if (root->Name() != parts[0] || (!includeInactive && !root->ActiveSelf())) continue;
    if (parts.size() == 1) return root;
    if (auto found = MatchBelow(*root, parts, 1, includeInactive)) return found;
  }
  return nullptr;
}
}  // namespace internal

std::shared_ptr<GameObject> GameObject::Create(std::string name, const std::shared_ptr<GameObject>& parent) {
  auto& world = World::Current();
  world.CheckMainThread("GameObject::Create");
  if (parent && (!parent->Exists() || parent->destroying_))
    throw InvalidOperationException("Cannot create a child of a destroyed object.");
  auto object = std::make_shared<GameObject>(PassKey{}, std::move(name));
  // During a build the object is created not live and is noted in unbuilt, which keeps SetActive
  // and SetParent from running activation on a half-made tree.
  object->live_ = world.buildDepth == 0;
  if (!object->live_) world.unbuilt.push_back(object);
  if (parent) {
    object->parent_ = parent;
    parent->children_.push_back(object);
    Layout::MarkDirty(*parent);
  } else {
    world.AddRoot(world.activeScene, object);
  }
  return object;
}

namespace {
// Copies original and its descendants under parent, recording every copy in map.
std::shared_ptr<GameObject> CloneTree(const GameObject& original, const std::shared_ptr<GameObject>& parent,
                                      ReferenceMap& map) {
  auto children = original.Children();  // parent may lie inside original: copy what was there
  auto copy = GameObject::Create(original.Name(), parent);
  map.Add(original, copy);
  copy->SetTag(original.Tag());
  // While the copy is not live, this stores the flag and marks layout but activates nothing.
  copy->SetActive(original.ActiveSelf());
  for (const auto& component : original.Components()) map.Add(*component, copy->AddComponentCopy(*component));
  for (const auto& child : children) CloneTree(*child, copy, map);
  return copy;
}
}  // namespace

std::shared_ptr<GameObject> GameObject::Instantiate(const GameObject& original,
                                                    const std::shared_ptr<GameObject>& parent) {
  auto& world = World::Current();
  world.CheckMainThread("GameObject::Instantiate");
  auto marker = world.BeginBuild();
  std::shared_ptr<GameObject> copy;
  try {
    ReferenceMap map;
    copy = CloneTree(original, parent, map);
    // The copies wake at EndBuild, so Awake sees references that already point into the copy.
    copy->VisitPreOrder(true, [&](const GameObject& object) {
      for (const auto& component : object.components_) component->RemapReferences(map);
      return true;
    });
  } catch (...) {
    // A component whose Clone answers null, or a remap hook that throws, ends up here; the caller
    // gets the exception and no copy.
    world.AbandonBuild(marker);
    throw;
  }
  world.EndBuild();
  return copy;
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock()) path = parent->name_ + "/" + path;
  return path;
}

std::shared_ptr<GameObject> GameObject::Root() const {
  // Needs the object to be held by a shared_ptr already, so it cannot be used from a constructor.
  // The const cast lets this const method hand out a mutable root.
  auto root = std::const_pointer_cast<GameObject>(std::static_pointer_cast<const GameObject>(shared_from_this()));
  while (auto parent = root->parent_.lock()) root = parent;
  return root;
}

std::shared_ptr<GameObject> GameObject::GetChild(std::size_t index) const {
  if (index >= children_.size())
    throw ArgumentOutOfRangeException("index", "Index was out of range.", std::to_string(index));
  return children_[index];
}

namespace {
template <typename List>
std::size_t IndexIn(const List& list, const GameObject* object) {
  // An object that is not in the list gives list.size(), which MoveTo takes as "not found".
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& each) { return each.get() == object; });
  return static_cast<std::size_t>(it - list.begin());
}
template <typename List>
void MoveTo(List& list, const GameObject* object, std::size_t index) {
  auto from = IndexIn(list, object);
  if (from >= list.size()) return;
  auto item = list[from];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  // The index applies after the removal, so it is the item's final position: moving B to 2 in A,
  // B, C, D gives A, C, B, D. Larger values are clamped to the end.
  index = std::min(index, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), item);
}
}  // namespace

std::size_t GameObject::SiblingIndex() const {
  if (auto parent = parent_.lock()) return IndexIn(parent->children_, this);
  if (auto scene = scene_.lock()) return IndexIn(scene->roots_, this);
  return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
  World::Current().CheckMainThread("GameObject::SetSiblingIndex");
  if (auto parent = parent_.lock()) {
    MoveTo(parent->children_, this, index);
    Layout::MarkDirty(*this);
  } else if (auto scene = scene_.lock()) {
    MoveTo(scene->roots_, this, index);
  }
}

void GameObject::SetParent(const std::shared_ptr<GameObject>& parent) {
  auto& world = World::Current();
  world.CheckMainThread("GameObject::SetParent");
  // Nothing to do when the parent is unchanged. A null parent counts as unchanged only if the
  // object is already listed as a scene root.
  if (parent.get() == parent_.lock().get() && (parent || !scene_.expired())) return;
  // Climbs from the new parent to its root, which also catches an object given as its own parent.
  // A cycle would leave Path and Root climbing forever.
  for (auto p = parent; p; p = p->parent_.lock())
    if (p.get() == this) throw InvalidOperationException("An object cannot be moved below itself.");
  if (parent && (!parent->Exists() || parent->destroying_))
    throw InvalidOperationException("Cannot move an object below a destroyed object.");
  // Keeps the object alive while it is in neither list. The active state and scene are also read
  // before detaching, because both are found through the old parents.
  auto self = std::static_pointer_cast<GameObject>(shared_from_this());
  bool wasActive = ActiveInHierarchy();
  auto scene = OwningScene();
  world.RemoveFromParent(*this);
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(self);
  } else {
    // A detached object stays in its scene while that is loaded, and otherwise goes to the active
    // scene.
    world.AddRoot(scene && scene->loaded_ ? scene : world.activeScene, self);
  }
  Layout::MarkDirty(*this);
  bool nowActive = ActiveInHierarchy();
  // Moving an active object below an inactive parent turns the effective state from true to false
  // and deactivates the subtree; a move between two active parents runs neither.
  if (live_ && Exists() && wasActive != nowActive) {
    if (nowActive) {
      world.ActivateTree(*this);
    } else {
      world.DeactivateTree(*this);
    }
  }
}

// The path starts at the children, not at this object's own name, and inactive objects are found
// too.
std::shared_ptr<GameObject> GameObject::FindChild(std::string_view path) const {
  if (path.empty()) return nullptr;
  return MatchBelow(*this, SplitPath(path), 0, true);
}

std::shared_ptr<Scene> GameObject::OwningScene() const { return Root()->scene_.lock(); }

// One inactive ancestor is enough to answer false, whatever this object's own flag says.
bool GameObject::ActiveInHierarchy() const {
  if (!Exists()) return false;
  for (const GameObject* o = this; o != nullptr;) {
    if (!o->activeSelf_) return false;
    auto parent = o->parent_.lock();
    o = parent.get();
  }
  return true;
}

void GameObject::SetActive(bool active) {
  auto& world = World::Current();
  world.CheckMainThread("GameObject::SetActive");
  if (activeSelf_ == active) return;
  bool wasActive = ActiveInHierarchy();
  activeSelf_ = active;
  Layout::MarkDirty(*this);
  bool nowActive = ActiveInHierarchy();
  // Below an inactive parent the effective state is false before and after, so only the flag
  // changes; it takes effect when the parent becomes active.
  if (!live_ || !Exists() || wasActive == nowActive) return;
  if (nowActive) {
    world.ActivateTree(*this);
  } else {
    world.DeactivateTree(*this);
  }
}

void GameObject::MarkKeepAcrossLoads() {
  auto& world = World::Current();
  world.CheckMainThread("GameObject::MarkKeepAcrossLoads");
  if (!parent_.expired()) throw InvalidOperationException("Only root objects can be kept across scene loads.");
  if (scene_.lock() == world.keptScene) return;
  auto self = std::static_pointer_cast<GameObject>(shared_from_this());
  world.RemoveFromParent(*this);
  world.AddRoot(world.keptScene, self);
}

bool GameObject::KeepAcrossLoads() const {
  auto scene = OwningScene();
  // The scene is looked up through the root, so descendants of a kept object answer true as well.
  return scene && scene == World::Current().keptScene;
}

void GameObject::Attach(const std::shared_ptr<Component>& component) {
  auto& world = World::Current();
  world.CheckMainThread("AddComponent");
  if (!Exists() || destroying_) throw InvalidOperationException("Cannot add a component to a destroyed object.");
  if (!component->owner_.expired()) throw InvalidOperationException("The component is already attached.");
  // The owner is set and the component listed before World is told, so a hook that runs from there
  // can already reach Owner().
  component->owner_ = std::static_pointer_cast<GameObject>(shared_from_this());
  components_.push_back(component);
  world.OnAttached(*this, component);
}

std::shared_ptr<Component> GameObject::AddComponentCopy(const Component& source) {
  // The copy starts without an owner, which is what lets it pass the check in Attach.
  auto copy = source.Clone();
  if (!copy) throw NotSupportedException(Format("{0} cannot be copied.", World::TypeNameOf(source)));
  Attach(copy);
  return copy;
}

}  // namespace Platform

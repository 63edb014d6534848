// Object: the common base of engine objects (GameObject, Component), and ObjectHandle<T>,
// a weak handle that tells whether an engine object still exists.
//
//   ObjectHandle<GameObject> handle = go;     // from a shared_ptr
//   Destroy(go);                              // takes effect at the end of the frame
//   if (auto alive = handle.Get()) ...        // null once the object is destroyed
//
// Thread rule: main thread only (Exists() and handles may be read anywhere, but the answer is
// only stable on the main thread).
// Ownership: the engine owns objects (scene → root objects → children → components). A
// shared_ptr held elsewhere keeps the memory, not the object: after its destruction it
// reports !Exists() and no callback runs on it again.
#pragma once

#include <memory>
#include <string>

namespace Platform {

namespace internal {
struct World;
}

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // False once the engine has destroyed the object (a pending Destroy still exists until then).
  [[nodiscard]] bool Exists() const noexcept { return !destroyed_; }
  // True from the Destroy call on (also while the destruction is still pending).
  [[nodiscard]] bool IsDestroyRequested() const noexcept { return destroyRequested_ || destroyed_; }
  [[nodiscard]] virtual std::string Name() const = 0;

 protected:
  Object() = default;

 private:
  friend struct internal::World;
  bool destroyed_ = false;
  bool destroyRequested_ = false;
};

// Destroys an object at the end of the current frame (children and components with it).
// Calling it again, or on an already destroyed or null object, does nothing.
void Destroy(Object& object);
void Destroy(const std::shared_ptr<Object>& object);
template <typename T>
void Destroy(const std::shared_ptr<T>& object) {
  if (object) Destroy(static_cast<Object&>(*object));
}

// A weak handle to an engine object: empty, or referring to an object that may be destroyed.
template <typename T>
class ObjectHandle {
 public:
  ObjectHandle() = default;
  ObjectHandle(const std::shared_ptr<T>& object) : object_(object) {}  // NOLINT: implicit by design
  template <typename U>
  ObjectHandle(const ObjectHandle<U>& other) : object_(other.Weak()) {}  // NOLINT

  // The object while it exists, else null.
  [[nodiscard]] std::shared_ptr<T> Get() const {
    auto object = object_.lock();
    if (object && !static_cast<const Object&>(*object).Exists()) return nullptr;
    return object;
  }
  [[nodiscard]] bool Exists() const { return Get() != nullptr; }
  explicit operator bool() const { return Exists(); }
  // True for a handle that never referred to anything (as opposed to a destroyed object).
  [[nodiscard]] bool Empty() const {
    return !object_.owner_before(std::weak_ptr<T>{}) && !std::weak_ptr<T>{}.owner_before(object_);
  }
  [[nodiscard]] const std::weak_ptr<T>& Weak() const { return object_; }

 private:
  std::weak_ptr<T> object_;
};

}  // namespace Platform

// Templates: object builders registered by folder and name ("Popups/MessagePopup"), and their
// instantiation at the root of the active scene.
//
//   Templates::Register("Popups/MessagePopup", [] { return BuildMessagePopup(); });
//   for (auto& name : Templates::Names("Popups/")) ...            // "MessagePopup", ...
//   auto popup = Templates::Instantiate("Popups/MessagePopup");   // Awake ran inside
//   auto bubble = Templates::Instantiate("InputFieldMessage", field);  // a child of field
//
// A builder creates one object tree and returns its root. The tree is woken (pre-order) once
// the builder has returned, still inside Instantiate; inside a scene build it is woken with
// the scene.
//
// Thread rule: main thread only.
// Ownership: the engine holds the builders; an instantiated tree belongs to the active scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"

namespace Platform {

class Templates final {
 public:
  using Builder = std::function<std::shared_ptr<GameObject>()>;

  // Throws ArgumentNullException("builder"), or ArgumentException for a path already registered.
  static void Register(std::string path, Builder builder);
  [[nodiscard]] static bool Contains(std::string_view path);
  // The names registered directly in folder ("Popups/"), in registration order.
  [[nodiscard]] static std::vector<std::string> Names(std::string_view folder);
  // Builds the template as a new root of the active scene, or as the last child of parent (its
  // local rectangle kept, moved there before it wakes, so its Awake sees its place). Throws
  // KeyNotFoundException for an unknown path; a builder's failure propagates and leaves nothing
  // behind.
  static std::shared_ptr<GameObject> Instantiate(std::string_view path,
                                                 const std::shared_ptr<GameObject>& parent = nullptr);
};

}  // namespace Platform

// EngineUtils: engine object helpers.
//
//   auto scaler = EngineUtils::AddComponent(fullscreenCanvas, *rootCanvas->GetComponent<CanvasScaler>(), false);
//
// AddComponent copies a component onto another object through the component type's copy hook
// (Component::Clone), which copies the settings the type exposes; engine state (owner,
// lifecycle) is never copied. The copy hook is the one copy a type offers, so copyPrivate has
// no further effect: a type keeps internal state out of its copy constructor. The target
// keeps its name, also when the copy fails; a failure leaves no component behind.
// Thread rule: main thread only.
#pragma once

#include <memory>
#include <string>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/GameObject.h"

namespace TovixTools::Widgets {

class EngineUtils final {
 public:
  EngineUtils() = delete;

  // A new component on target copied from toCopy (attached and woken like any added one).
  // Throws ArgumentNullException("target"), NotSupportedException when the type cannot be
  // copied, and passes on what the copy throws.
  template <typename T>
  static std::shared_ptr<T> AddComponent(const std::shared_ptr<Platform::GameObject>& target, const T& toCopy,
                                         bool copyPrivate) {
    (void)copyPrivate;
    if (!target) throw Platform::ArgumentNullException("target");
    const std::string name = target->Name();
    struct RestoreName {
      Platform::GameObject& object;
      const std::string& name;
      ~RestoreName() {
        if (object.Name() != name) object.SetName(name);
      }
    } restore{*target, name};
    auto added = target->AddComponentCopy(toCopy);
    auto typed = std::dynamic_pointer_cast<T>(added);
    if (!typed) {
      Platform::Destroy(added);
      throw Platform::NotSupportedException(Platform::Format("The copy of {0} is not a {0}.", Platform::TypeName<T>()));
    }
    return typed;
  }
};

}  // namespace TovixTools::Widgets

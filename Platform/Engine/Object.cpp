/*
 * Forwards destruction requests to the current World; the shared_ptr overload drops null before
 * dereferencing.
 */
#include "Platform/Engine/Object.h"

#include "Platform/Engine/internal/World.h"

namespace Platform {

void Destroy(Object& object) { internal::World::Current().RequestDestroy(object); }

void Destroy(const std::shared_ptr<Object>& object) {
  if (object) Destroy(*object);
}

}  // namespace Platform

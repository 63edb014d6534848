// CopyOf<T>(self): the copy hook of a control class that others derive from. It copies self
// as a T only when self is exactly a T: a derived class that does not give its own copy hook
// answers null (cannot be copied) instead of being copied as its base.
//
//   std::shared_ptr<Component> Clone() const override { return CopyOf<Toggle>(*this); }
//
// Thread rule: that of the component.
#pragma once

#include <memory>
#include <typeinfo>

#include "Platform/Engine/Component.h"

namespace Platform {

template <typename T>
[[nodiscard]] std::shared_ptr<Component> CopyOf(const T& self) {
  if (typeid(self) != typeid(T)) return nullptr;
  return std::make_shared<T>(self);
}

}  // namespace Platform

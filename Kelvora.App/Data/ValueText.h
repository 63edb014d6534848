// ValueText(value): the "{0}" text of a value held by a generic container (TryResult,
// DatedValue): fmt's form when the type has one, the pointee's for a pointer ("null" when
// empty), else the type's name.
#pragma once

#include <fmt/format.h>

#include <memory>
#include <string>
#include <type_traits>

#include "Platform/Core/Format.h"
#include "Platform/Core/RuntimeTypeName.h"
#include "Platform/Core/TypeName.h"

namespace Kelvora::App::Data {

template <typename T>
std::string ValueText(const T& value) {
  if constexpr (fmt::is_formattable<T>::value) {
    return Platform::Format("{0}", value);
  } else if constexpr (requires { value.ToString(); }) {
    return std::string(value.ToString());
  } else if constexpr (requires {
                         *value;
                         value == nullptr;
                       }) {
    if (value == nullptr) return "null";
    return ValueText(*value);
  } else if constexpr (std::is_polymorphic_v<T>) {
    return Platform::TypeNameOf(typeid(value));
  } else {
    return Platform::TypeName<T>();
  }
}

}  // namespace Kelvora::App::Data

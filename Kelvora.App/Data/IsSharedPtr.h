// IsSharedPtr<T>: whether T is a std::shared_ptr, for the generic code that treats shared
// objects apart from values.
#pragma once

#include <memory>
#include <type_traits>

namespace Kelvora::App::Data {

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

}  // namespace Kelvora::App::Data

// TypeName<T>(): the unqualified class name of T, as failure messages print it
// ("DbProjectMaster" for Kelvora::Client::DbProjectMaster, "DbList<DbProjectTasks>" for a template).
#pragma once

#include <string>
#include <string_view>

namespace Platform {
namespace internal {

template <typename T>
constexpr std::string_view RawTypeName() {
  std::string_view f = __PRETTY_FUNCTION__;  // "... [with T = ns::Name; ...]"
  auto start = f.find("T = ") + 4;
  auto end = f.find_first_of(";]", start);
  return f.substr(start, end - start);
}

// Drops namespace and enclosing-class qualifiers, also inside template arguments.
std::string StripQualifiers(std::string_view qualified);

}  // namespace internal

template <typename T>
std::string TypeName() {
  static const std::string name = internal::StripQualifiers(internal::RawTypeName<T>());
  return name;
}

}  // namespace Platform

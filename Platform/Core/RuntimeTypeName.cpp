/*
 * Demangles the type's name through the C++ ABI, keeping the raw name when that fails, then
 * removes the qualifiers.
 */
#include "Platform/Core/RuntimeTypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "Platform/Core/TypeName.h"

namespace Platform {

std::string TypeNameOf(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer that the caller owns, hence the std::free deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
  constexpr std::string_view anonymous = "(anonymous namespace)::";
  // The search resumes at the same index because the erase pulled the following text there.
  for (auto at = full.find(anonymous); at != std::string::npos; at = full.find(anonymous, at)) {
    full.erase(at, anonymous.size());
  }
  return internal::StripQualifiers(full);
}

}  // namespace Platform

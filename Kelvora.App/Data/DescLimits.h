// DescLimits: the optional character limits of an object's short and long description.
//
//   Settings::PendConnectionLimits().ShortMaxChars = 200;   // the connection form
//   if (auto max = limits.LongMaxChars) { ... }             // the description popup
//
// Thread rule: a plain value; the app's one instance is used on the main thread.
#pragma once

#include <cstdint>
#include <optional>

namespace Kelvora::App::Data {

struct DescLimits {
  std::optional<std::int32_t> ShortMinChars;
  std::optional<std::int32_t> ShortMaxChars;
  std::optional<std::int32_t> LongMinChars;
  std::optional<std::int32_t> LongMaxChars;
};

}  // namespace Kelvora::App::Data

// TextHash(text): a 32-bit hash of a text, for the GetHashCode() operations of the client's
// values (columns, conditions, queries, wire records). Stable within one run only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace Kelvora::Core::internal {

[[nodiscard]] inline std::int32_t TextHash(std::string_view text) noexcept {
  const std::uint64_t h = std::hash<std::string_view>{}(text);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h ^ (h >> 32)));
}

}  // namespace Kelvora::Core::internal

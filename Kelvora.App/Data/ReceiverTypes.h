// ReceiverTypes: who was invited by e-mail to join when a request, suggestion or meeting was
// sent, as a set of bits: a suggestion whose two suggestees were both invited gives
// FirstInvited | SecondInvited (3); a request gives NoneInvited or FirstInvited.
//
//   auto invited = co_await members->Send(suggestion);
//   if (HasFlag(invited, ReceiverTypes::SecondInvited)) { ... }
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::App::Data {

enum class ReceiverTypes : std::int32_t {
  NoneInvited = 0,
  FirstInvited = 1,   // the requestee, or suggestee 1
  SecondInvited = 2,  // suggestee 2
};
PLATFORM_FLAGS_ENUM_NAMES(ReceiverTypes, NoneInvited, FirstInvited, SecondInvited)

[[nodiscard]] constexpr ReceiverTypes operator|(ReceiverTypes a, ReceiverTypes b) {
  return static_cast<ReceiverTypes>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
[[nodiscard]] constexpr ReceiverTypes operator&(ReceiverTypes a, ReceiverTypes b) {
  return static_cast<ReceiverTypes>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr ReceiverTypes& operator|=(ReceiverTypes& a, ReceiverTypes b) { return a = a | b; }

// True when every bit of `flag` is set in `value`.
[[nodiscard]] constexpr bool HasFlag(ReceiverTypes value, ReceiverTypes flag) { return (value & flag) == flag; }

}  // namespace Kelvora::App::Data

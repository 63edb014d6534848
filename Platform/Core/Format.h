// Format(text, args...): the system's positional texts ("{0}.{1}", "Item {0} ({1})") filled in.
// Built on fmt, so "{0}" and "{1}" work as written; custom numeric forms of all zeros
// ("{0:00}", "{0:0000000}") pad integers with leading zeros to that many digits, and DateTime
// takes its invariant forms ("{0:G}", "{0:d}", "{0:t}", "{0:s}"). Output never depends on the
// global locale.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace Platform {
namespace internal {
// Rewrites the all-zero custom numeric forms into fmt's zero-padded width ("{0:00}" -> "{0:02}").
std::string TranslateFormat(std::string_view text);
}  // namespace internal

template <typename... Args>
[[nodiscard]] std::string Format(std::string_view text, const Args&... args) {
  return fmt::vformat(internal::TranslateFormat(text), fmt::make_format_args(args...));
}

}  // namespace Platform

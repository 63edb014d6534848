// MailAddress: one mailbox read from a text, its address and its display name (possibly empty).
//
//   auto mailbox = Platform::MailAddress::TryParse("\"Ana B\" <Ana@X.org>");
//   mailbox->Address;       // "Ana@X.org" (the case is kept)
//   mailbox->DisplayName;   // "Ana B"
//   Platform::MailAddress::TryParse("a@b.c, d@e.f");   // none: two mailboxes
//
// The parser reads exactly one mailbox: the text is trimmed; a display name may stand in double
// quotes at its start; an address may stand in angle brackets, with the display name before
// them; the address holds exactly one "@" with text on both sides. No other syntax is checked
// (an address may contain spaces). A text holding a line break (CR or LF), "," or ";" is no
// single mailbox: those end a header line or separate mailboxes, so such a text is refused.
// Thread rule: pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

struct MailAddress {
  std::string Address;
  std::string DisplayName;

  // The mailbox of the text, or none when it is malformed.
  [[nodiscard]] static std::optional<MailAddress> TryParse(std::string_view text);
  // Whether the text holds CR, LF, "," or ";".
  [[nodiscard]] static bool HasSeparator(std::string_view text) noexcept;
  // The text without white space (Unicode's) at either end.
  [[nodiscard]] static std::string_view Trim(std::string_view text);

  friend bool operator==(const MailAddress&, const MailAddress&) = default;
};

}  // namespace Platform

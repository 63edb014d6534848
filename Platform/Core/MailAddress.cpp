/*
 * Reads one mailbox by narrowing string views over the caller's text: separators are refused
 * first, the ends are trimmed, a quoted name is cut off the front, an address is taken out of
 * angle brackets, and what remains must hold one "@". Strings are copied only when the result is
 * built. Trim decodes UTF-8, so multi-byte spaces count as white space too.
 */
#include "Platform/Core/MailAddress.h"

#include <cstddef>

#include "Platform/Core/Utf16.h"

namespace Platform {
namespace {

// Unicode white space: the control spaces, the line and paragraph separators and every space
// separator.
bool IsWhiteSpace(char32_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view MailAddress::Trim(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size()) {
    std::size_t next = first;
    if (!IsWhiteSpace(DecodeUtf8(text, next))) break;
    first = next;
  }
  std::size_t last = first;  // one past the last character that is not white space
  for (std::size_t pos = first; pos < text.size();) {
    // DecodeUtf8 moves pos past the character it reads, so last lands just after it; inner spaces
    // stay, as in "a b " cut to "a b".
    if (!IsWhiteSpace(DecodeUtf8(text, pos))) last = pos;
  }
  return text.substr(first, last - first);
}

bool MailAddress::HasSeparator(std::string_view text) noexcept {
  return text.find_first_of("\r\n,;") != std::string_view::npos;
}

std::optional<MailAddress> MailAddress::TryParse(std::string_view text) {
  // Checked before trimming, so even a trailing line break, which Trim would remove, refuses the
  // text.
  if (HasSeparator(text)) return std::nullopt;
  std::string_view rest = Trim(text);
  if (rest.empty()) return std::nullopt;

  std::optional<std::string_view> displayName;
  if (const auto quote = rest.find('"'); quote != std::string_view::npos) {
    const auto lastQuote = rest.rfind('"');
    // A quote must open the text and have a partner; pairing it with the last one keeps inner
    // quotes in the name.
    if (quote != 0 || rest.size() < 2 || lastQuote == 0) return std::nullopt;
    displayName = Trim(rest.substr(1, lastQuote - 1));
    rest = Trim(rest.substr(lastQuote + 1));
  }

  std::string_view address = rest;
  if (const auto open = rest.find('<'); open != std::string_view::npos) {
    if (!displayName) displayName = Trim(rest.substr(0, open));
    const auto close = rest.find('>', open + 1);
    if (open + 1 >= rest.size() || close == std::string_view::npos) return std::nullopt;
    address = Trim(rest.substr(open + 1, close - open - 1));
  }

  const auto at = address.find('@');
  if (at == std::string_view::npos || at == 0 || address.find('@', at + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  if (Trim(address.substr(0, at)).empty() || Trim(address.substr(at + 1)).empty()) return std::nullopt;
  return MailAddress{std::string(address), std::string(displayName.value_or(std::string_view()))};
}

}  // namespace Platform

#include "Kelvora.Client/Tables/CatalogueFormat.h"

#include <exception>

#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables::internal {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One placeholder "{n}" or "{n:form}" at `text` (which starts with '{'): its length and argument
// index, or 0 when the text there is not such a placeholder.
std::size_t PlaceholderLength(std::string_view text, std::size_t& index) {
  std::size_t i = 1;
  index = 0;
  // At most 9 digits: the index cannot overflow.
  while (i < text.size() && IsDigit(text[i]) && i <= 9) index = index * 10 + static_cast<std::size_t>(text[i++] - '0');
  if (i == 1 || i >= text.size()) return 0;
  if (text[i] == ':') {
    while (++i < text.size() && text[i] != '}') {
      if (text[i] == '{') return 0;  // no nested braces in a form
    }
    if (i >= text.size()) return 0;
  }
  return text[i] == '}' ? i + 1 : 0;
}

// A width or precision of more than four digits in a form: the text would ask for a huge output.
bool HasHugeNumber(std::string_view placeholder) {
  std::size_t run = 0;
  for (char c : placeholder.substr(placeholder.find(':') == std::string_view::npos ? placeholder.size()
                                                                                   : placeholder.find(':'))) {
    run = IsDigit(c) ? run + 1 : 0;
    if (run > 4) return true;
  }
  return false;
}

}  // namespace

std::string FormatCatalogueText(std::string_view format, fmt::format_args args, std::size_t count) {
  std::string out;
  out.reserve(format.size());
  std::size_t pos = 0;
  while (pos < format.size()) {
    const char c = format[pos];
    if ((c == '{' || c == '}') && pos + 1 < format.size() && format[pos + 1] == c) {
      out += c;
      pos += 2;
      continue;
    }
    if (c == '{') {
      std::size_t index = 0;
      if (const std::size_t length = PlaceholderLength(format.substr(pos), index); length != 0 && index < count) {
        const std::string_view placeholder = format.substr(pos, length);
        const std::string translated = Platform::internal::TranslateFormat(placeholder);
        try {
          if (HasHugeNumber(translated)) throw fmt::format_error("width out of range");
          out += fmt::vformat(translated, args);
        } catch (const std::exception&) {
          out += placeholder;  // a form that does not fit the argument, or asks for too much
        }
        pos += length;
        continue;
      }
    }
    out += c;
    ++pos;
  }
  return out;
}

}  // namespace Kelvora::Client::Tables::internal

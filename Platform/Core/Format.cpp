/*
 * Rewrites all-zero numeric specs before fmt parses the text and copies everything else through
 * unchanged.
 */
#include "Platform/Core/Format.h"

namespace Platform::internal {

std::string TranslateFormat(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // An escaped brace is copied as a pair, so its second half is not taken for the start of a
    // field.
    if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      out += "{{";
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    auto close = text.find('}', i);
    if (close == std::string_view::npos) {
      out.append(text.substr(i));  // fmt reports the malformed text
      break;
    }
    std::string_view field = text.substr(i + 1, close - i - 1);
    auto colon = field.find(':');
    if (colon != std::string_view::npos) {
      std::string_view spec = field.substr(colon + 1);
      // The count of zeros becomes the width: "{0:000}" has a three-character spec and leaves as
      // "{0:03}"; an empty or mixed spec is copied as written.
      if (!spec.empty() && spec.find_first_not_of('0') == std::string_view::npos) {
        out += '{';
        out.append(field.substr(0, colon));
        out += ":0";
        out += std::to_string(spec.size());
        out += '}';
        i = close;
        continue;
      }
    }
    out.append(text.substr(i, close - i + 1));
    i = close;
  }
  return out;
}

}  // namespace Platform::internal

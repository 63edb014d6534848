#include "Platform/Core/TypeName.h"

namespace Platform::internal {

std::string StripQualifiers(std::string_view qualified) {
  // An unnamed namespace prints as "(anonymous namespace)::"; it is a qualifier like any other.
  static constexpr std::string_view kAnonymous = "(anonymous namespace)::";
  std::string text(qualified);
  for (auto at = text.find(kAnonymous); at != std::string::npos; at = text.find(kAnonymous))
    text.erase(at, kAnonymous.size());
  qualified = text;
  std::string out;
  std::string word;
  auto flush = [&] {
    out += word;
    word.clear();
  };
  for (std::size_t i = 0; i < qualified.size(); ++i) {
    char c = qualified[i];
    if (c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') {
      word.clear();  // a qualifier: drop what came before it
      ++i;
    } else if (c == '<' || c == '>' || c == ',' || c == ' ' || c == '*' || c == '&') {
      flush();
      out += c;
    } else {
      word += c;
    }
  }
  flush();
  return out;
}

}  // namespace Platform::internal

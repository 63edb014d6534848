#include "TovixTools/Utils.h"

#include <cstddef>

#include "Platform/Core/Utf16.h"
#include "TovixTools/internal/CharClass.h"

namespace TovixTools {

using internal::CharClass;

std::string Utils::CamelSpace(std::string_view text) {
  // One decoded character of the input: its class and its bytes in `text`.
  struct Unit {
    CharClass charClass;
    std::size_t byte;
    std::size_t size;
  };
  std::vector<Unit> input;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    char32_t codePoint = Platform::DecodeUtf8(text, pos);
    input.push_back({internal::ClassOf(codePoint), start, pos - start});
  }

  // The text is rewritten front to back: what lies behind the current character is the
  // output so far (inserted spaces included), what lies ahead is still the input. So the
  // look-back reads the last two written classes and the look-ahead the next input unit.
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  CharClass back1 = CharClass::Other;  // class of the last written character
  CharClass back2 = CharClass::Other;  // class of the one before it
  std::size_t written = 0;             // characters written, spaces included
  auto write = [&](CharClass c, std::string_view bytes) {
    out.append(bytes);
    back2 = back1;
    back1 = c;
    ++written;
  };

  for (std::size_t k = 0; k < input.size(); ++k) {
    const CharClass c = input[k].charClass;
    const std::string_view bytes = text.substr(input[k].byte, input[k].size);
    if (k == 0) {
      write(c, bytes);
      continue;
    }
    const CharClass p = back1;
    bool insert = false;
    if (c == CharClass::Upper) {
      if (p != CharClass::Space && p != CharClass::Upper) {
        insert = true;
      } else {
        // The last capital of a run starts the next word: "ABCDef" -> "ABC Def".
        const bool isLast = k + 1 == input.size();
        insert = !isLast && written >= 2 && input[k + 1].charClass != CharClass::Upper && back2 == CharClass::Upper;
      }
    }
    if (!insert) insert = !internal::IsLetter(c) && c != CharClass::Space && internal::IsLetter(p);
    if (insert) write(CharClass::Space, " ");
    write(c, bytes);
  }
  return out;
}

}  // namespace TovixTools

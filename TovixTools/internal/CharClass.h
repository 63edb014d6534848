// The character classes that camel-case spacing looks at, judged on one UTF-16 code unit
// at a time: a character outside the basic plane is two surrogate units and so "other".
// Internal to TovixTools. Stateless; any thread.
#pragma once

namespace TovixTools::internal {

enum class CharClass : unsigned char {
  Other = 0,
  Upper = 1,   // an upper-case letter
  Letter = 2,  // any other letter: lower-case, title-case, modifier or other letter
  Space = 3,   // a space, line or paragraph separator, or tab, LF, VT, FF, CR, NEL
};

// The class of a code point; every code point above U+FFFF is Other.
[[nodiscard]] CharClass ClassOf(char32_t codePoint);

[[nodiscard]] inline bool IsLetter(CharClass c) { return c == CharClass::Upper || c == CharClass::Letter; }

}  // namespace TovixTools::internal

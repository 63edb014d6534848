/*
 * Upper-cases the first letter of a copy of the text; an absent text throws.
 */
#include "Kelvora.Core/StringUtils.h"

#include "Platform/Core/Exceptions.h"

namespace Kelvora::Utils {

std::string StringUtils::Capitalize(const std::optional<std::string>& str) {
  if (!str) throw Platform::ArgumentNullException("str");
  std::string text = *str;
  // Only ASCII letters change, whatever the locale: "été" stays as it is.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace Kelvora::Utils

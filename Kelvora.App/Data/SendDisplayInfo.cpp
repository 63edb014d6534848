#include "Kelvora.App/Data/SendDisplayInfo.h"

#include <cstddef>
#include <string_view>

#include "Kelvora.Client/Tables/CatalogueFormat.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::Data {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether every brace of the message belongs to "{{", "}}" or a placeholder "{0}" / "{0:form}"
// of the one argument (the noun). What does not is copied as written by the formatter, but the
// catalogue's authors should hear of it.
bool IsWellFormed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '{' && c != '}') continue;
    if (i + 1 < text.size() && text[i + 1] == c) {
      ++i;
      continue;
    }
    if (c == '}') return false;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == '0') ++j;
    if (j == i + 1 || j >= text.size()) return false;  // no index, or an unclosed brace
    if (IsDigit(text[j])) return false;                // an index beyond the noun
    if (text[j] == ':') {
      while (++j < text.size() && text[j] != '}' && text[j] != '{') {
      }
    }
    if (j >= text.size() || text[j] != '}') return false;
    i = j;
  }
  return true;
}

}  // namespace

std::string SendDisplayInfo::GetMessage(PendConnectionType type, int sentCount) const {
  const auto noun = names_.find(type);
  if (noun == names_.end()) {
    throw Platform::KeyNotFoundException(
        Platform::Format("The given key '{0}' was not present in the dictionary.", Platform::ToString(type)));
  }
  const bool single = sentCount == 1;
  const auto& message = single ? singleMessage_ : pluralMessage_;
  if (!message) {
    Platform::Log::Warning(Platform::Format("The sending message has no {0} text; it is shown empty.",
                                            single ? "singleMessage" : "pluralMessage"));
    return {};
  }
  if (!IsWellFormed(*message)) {
    Platform::Log::Warning(
        Platform::Format("The sending message \"{0}\" is malformed; it is shown as written.", *message));
  }
  return Client::Tables::CatalogueFormat(*message, noun->second);
}

}  // namespace Kelvora::App::Data

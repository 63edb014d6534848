/*
 * Gives the JSON reading templates a member lookup that can ignore case and two throwers of
 * FormatException, whose messages quote the offending input through Shown.
 */
#include "Kelvora.Client/Tables/CatalogueJson.h"

#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables::CatalogueJson::internal {
namespace {

constexpr std::size_t kShownText = 100;

// Changes A to Z only, whatever the locale, so other bytes must match exactly.
char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Shown(std::string_view text) {
  // Counts bytes: 100 pass whole, 101 become the first 100 plus "...".
  std::string shown(text.substr(0, kShownText));
  if (text.size() > kShownText) shown += "...";
  return shown;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name) {
  // Tried first because the scan below follows key order, where "ID" sorts before "id" and would
  // win for the name "id".
  if (auto it = object.find(name); it != object.end()) return &*it;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (EqualsIgnoreCase(it.key(), name)) return &*it;
  return nullptr;
}

void ThrowShape(const nlohmann::json& value, std::string_view typeName) {
  throw Platform::FormatException(
      Platform::Format("Could not convert the JSON value {0} to {1}.", Shown(value.dump()), typeName));
}

void ThrowText(std::string_view text, std::string_view typeName) {
  throw Platform::FormatException(Platform::Format("Could not convert the text '{0}' to {1}.", Shown(text), typeName));
}

}  // namespace Kelvora::Client::Tables::CatalogueJson::internal

/*
 * Hashes an ActionItem and renders it as JSON and as a SQL element, where ToString wraps the text
 * of ToJsonText so that both carry the same fields.
 */
#include "Kelvora.Client/Tables/ActionItem.h"

#include <functional>

#include "Kelvora.Client/JsonConverters/ActionItemConverter.h"
#include "Kelvora.Client/Utilities.h"

namespace Kelvora::Client::Tables {

std::int32_t ActionItem::GetHashCode() const noexcept {
  // Unsigned arithmetic: the products wrap like the 32-bit hash they stand for.
  auto h = static_cast<std::uint32_t>(id_);
  // A missing name skips this round, while an empty one is still mixed in.
  if (name_) h = static_cast<std::uint32_t>(std::hash<std::string>{}(*name_)) ^ (h * 397u);
  h = (done_ ? 1u : 0u) ^ (h * 397u);
  return static_cast<std::int32_t>(h);
}

std::string ActionItem::ToJsonText() const { return JsonConverters::ActionItemConverter::ToJsonText(*this); }

std::string ActionItem::ToString() const { return Utilities::ToSafeSqlString(ToJsonText()) + "::JSONB"; }

}  // namespace Kelvora::Client::Tables

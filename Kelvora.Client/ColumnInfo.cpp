/*
 * Builds a column's text forms and its hash from the table abbreviation and the name. The COALESCE
 * form takes its column text from ToString, so both forms qualify the column alike.
 */
#include "Kelvora.Client/ColumnInfo.h"

#include <utility>

#include "Kelvora.Core/internal/TextHash.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client {

ColumnInfo::ColumnInfo(std::string tableAbbr, std::string name, ChangedEventType type)
    : tableAbbr_(std::move(tableAbbr)), name_(std::move(name)), type_(type) {}

std::string ColumnInfo::ToString() const {
  std::string text;
  text.reserve(tableAbbr_.size() + 1 + name_.size());
  text.append(tableAbbr_).append(1, '.').append(name_);
  return text;
}

std::string ColumnInfo::ToSqlCoalesceString(std::string_view defaultValue) const {
  return Platform::Format("COALESCE({0}, {1})", ToString(), defaultValue);
}

std::int32_t ColumnInfo::GetHashCode() const noexcept {
  // Unsigned arithmetic is needed: the product can exceed 32 bits, which wraps for unsigned
  // numbers but is undefined for signed ones.
  const auto nameHash = static_cast<std::uint32_t>(Core::internal::TextHash(name_));
  const auto abbrHash = static_cast<std::uint32_t>(Core::internal::TextHash(tableAbbr_));
  return static_cast<std::int32_t>((nameHash * 397u) ^ abbrHash);
}

}  // namespace Kelvora::Client

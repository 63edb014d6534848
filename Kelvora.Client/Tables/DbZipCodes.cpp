/*
 * Builds the condition that finds a postal code by its text.
 */
#include "Kelvora.Client/Tables/DbZipCodes.h"

#include <string>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/Utilities.h"

namespace Kelvora::Client::Tables {

ColumnInfo DbZipCodes::ZipCodeColumn() { return ColumnInfo(std::string(Abbr), "zipCode", ChangedEventType::String); }

std::shared_ptr<Condition> DbZipCodes::GetZipCodeCondition(std::string_view zipCode) {
  // Encoded as text, not as a number, so the leading zero of a code like 02134 still counts.
  return Condition::Make(ZipCodeColumn(), Utilities::ToSafeSqlString(zipCode), ConditionOp::Equal);
}

}  // namespace Kelvora::Client::Tables

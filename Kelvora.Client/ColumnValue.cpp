/*
 * Finds the name of the held kind by using the variant's index in a table.
 */
#include "Kelvora.Client/ColumnValue.h"

namespace Kelvora::Client {

const char* ColumnValue::KindName() const noexcept {
  // Must keep the order of Storage's alternatives; the assertion below compares only the counts.
  static constexpr const char* names[] = {"Missing",  "Boolean",          "Int16",      "Int32",
                                          "Int64",    "Single",           "String",     "DateTime",
                                          "TimeSpan", "PermissionsFlags", "SqlLiteral", "Array"};
  static_assert(std::size(names) == std::variant_size_v<Storage>);
  return names[value_.index()];
}

}  // namespace Kelvora::Client

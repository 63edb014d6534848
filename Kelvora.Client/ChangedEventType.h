// ChangedEventType: the kind of a column's value. It decides how a changed value is written as
// a PostgreSQL literal (Utilities::CreateSqlString) and travels in every ColumnInfo.
//
//   ColumnInfo city("ma", "city", ChangedEventType::StringNullable);
//   Platform::ToString(ChangedEventType::StringArray);   // "StringArray"
//
// The numbers are fixed: they are part of what the client and the service agree on.
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client {

enum class ChangedEventType : std::int32_t {
  Array = 0,          // numbers; an empty or missing array is the empty array
  ArrayNullable = 1,  // numbers; an empty or missing array is NULL
  DateTime = 2,
  DateTimeNullable = 3,
  DateTimeArrayNullable = 4,
  Flags = 5,  // PermissionsFlags
  FlagsArrayNullable = 6,
  FlagsNullable = 7,
  Object = 8,  // number or boolean; every key and every status column
  ObjectNullable = 9,
  String = 10,
  StringNullable = 11,  // an empty text is NULL
  StringArray = 12,
  StringArrayNullable = 13,
  TimeSpan = 14,
};
PLATFORM_ENUM_NAMES(ChangedEventType, Array, ArrayNullable, DateTime, DateTimeNullable, DateTimeArrayNullable, Flags,
                    FlagsArrayNullable, FlagsNullable, Object, ObjectNullable, String, StringNullable, StringArray,
                    StringArrayNullable, TimeSpan)

}  // namespace Kelvora::Client

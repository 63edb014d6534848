// ConditionOp: the comparison of a Condition; Condition::OperatorStrings() gives its SQL text.
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client {

enum class ConditionOp : std::int32_t {
  Equal = 0,         // "="
  NotEqual = 1,      // "!="
  Greater = 2,       // ">"
  Less = 3,          // "<"
  GreaterEqual = 4,  // ">="
  LessEqual = 5,     // "<="
  Like = 6,          // "LIKE"
  NotLike = 7,       // "NOT LIKE"
  ILike = 8,         // "ILIKE"
  NotILike = 9,      // "NOT ILIKE"
};
PLATFORM_ENUM_NAMES(ConditionOp, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual, Like, NotLike, ILike,
                    NotILike)

}  // namespace Kelvora::Client

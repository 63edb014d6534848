/*
 * Holds the parts of the list that do not depend on its element type: the throw helpers called
 * when a record's kind, a position or a destination does not fit, the UTF-8 check for text
 * elements, and the empty starting column. The throw helpers test nothing themselves; the caller
 * has already decided, and none of them returns.
 */
#include "Kelvora.Client/RegistrableList.h"

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/Utf16.h"

namespace Kelvora::Client::internal {

void ThrowRecordHasNoIndex() {
  throw Platform::InvalidOperationException(
      Platform::Format("{0} and {1} events have no associated {2}. Did you mean to access {3}?", "SetList", "Count",
                       "Index", "OldCount"));
}

void ThrowRecordHasNoOldCount() {
  throw Platform::InvalidOperationException(
      Platform::Format("Only {0} and {1} events have an associated {2}. Did you mean to access {3}?", "SetList",
                       "Count", "OldCount", "Index"));
}

void ThrowRecordHasNoItem() {
  throw Platform::InvalidOperationException(
      Platform::Format("{0} and {1} events have no associated {2}.", "SetList", "Count", "Item"));
}

void ThrowRecordHasNoOldItem(const char* member) {
  throw Platform::InvalidOperationException(
      Platform::Format("Only {0} events have an associated {1}.", "SetItem", member));
}

void ThrowRecordHasNoStoredList() {
  throw Platform::InvalidOperationException(
      Platform::Format("Only {0} events have an associated {1}.", "SetList", "StoredList"));
}

// Runs before the list takes its lock or touches its elements, so a refused text leaves the
// content as it was. A missing text passes.
void RequireUtf8Element(const std::optional<std::string>& value, const char* paramName) {
  if (value && !Platform::IsValidUtf8(*value))
    throw Platform::ArgumentException("The text is not valid UTF-8.", paramName);
}

void ThrowListIndexOutOfRange() {
  throw Platform::ArgumentOutOfRangeException(
      "index", "Index was out of range. Must be non-negative and less than the size of the collection.");
}

// Insert also accepts the position just past the end: with 3 elements, 3 appends and 4 ends here,
// while Get or Set at 3 is already refused.
void ThrowListInsertOutOfRange() {
  throw Platform::ArgumentOutOfRangeException("index", "Index must be within the bounds of the List.");
}

void ThrowMoveIndexOutOfRange(const char* paramName) { throw Platform::ArgumentOutOfRangeException(paramName); }

void ThrowCopyToOutOfRange() {
  throw Platform::ArgumentOutOfRangeException("arrayIndex", "Non-negative number required.");
}

// With 3 elements, an array of 5 and a start of 3 leave only 2 places, so this is thrown before
// anything is copied.
void ThrowCopyToTooSmall() {
  throw Platform::ArgumentException(
      "Destination array was not long enough. Check the destination index, length, and the array's lower bounds.",
      "destinationArray");
}

ColumnInfo EmptyColumn() { return ColumnInfo(std::string(), std::string(), ChangedEventType::Array); }

}  // namespace Kelvora::Client::internal

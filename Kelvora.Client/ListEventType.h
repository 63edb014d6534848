// ListEventType: the kind of a change record of RegistrableList<T>.
//
//   list.OnChange().Subscribe([](const auto& record) {
//     if (record.Type() == ListEventType::Count) return;   // the count relay's announcement
//   });
//   Platform::ToString(ListEventType::SetList);             // "SetList"
//
// The numbers are fixed (32-bit).
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client {

enum class ListEventType : std::int32_t {
  Add = 0,      // Add
  Insert = 1,   // Insert
  Remove = 2,   // RemoveAt, Remove, RemoveAll (one per removed element)
  Move = 3,     // Move
  SetList = 4,  // Clear, SetItems: the whole content replaced
  SetItem = 5,  // Set (the indexer's setter)
  Count = 6,    // the count relay, ahead of every Add, Insert, Remove and SetList record
};
PLATFORM_ENUM_NAMES(ListEventType, Add, Insert, Remove, Move, SetList, SetItem, Count)

}  // namespace Kelvora::Client

// DbESRBMaster: one row of table "em", a content rating. The key is a DbESRBMaster::Keys value
// (read as `Key`), which rated rows store in their `eSRBRating` columns; the columns, the tuple
// (the key written as a value) and the JSON form come from the generated base (schema.json).
//
//   rating->Key();                                        // e.g. DbESRBMaster::Keys::RP (9)
//   project->SetESRBRating(static_cast<std::int32_t>(rating->Key()));
//
// The client never creates rating rows. Rows are held as std::shared_ptr. Not locked: setters
// raise their events on the calling thread.
#pragma once

#include <cstdint>

#include "Kelvora.Client/Tables/Generated/DbESRBMasterBase.h"
#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client::Tables {

class DbESRBMaster final : public DbESRBMasterBase {
 public:
  // There are no ratings 7 and 8.
  enum class Keys : std::int32_t {
    NR = 0,
    EC = 1,
    E = 2,
    E10 = 3,
    T = 4,
    M = 5,
    AO = 6,
    RP = 9,
  };
  PLATFORM_NESTED_ENUM_NAMES(Keys, NR, EC, E, E10, T, M, AO, RP)

  explicit DbESRBMaster(Passkey key) : DbESRBMasterBase(key) {}

  // The key as a rating.
  [[nodiscard]] Keys Key() const noexcept { return static_cast<Keys>(rowID); }
};

}  // namespace Kelvora::Client::Tables

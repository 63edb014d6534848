// DbTimeZoneMaster: one row of table "tzm", a time zone with its ISO name, abbreviation and its
// offsets from UTC in standard and in daylight-saving time. The columns, the tuple (offsets as
// 'PT{minutes}M', the key written as a value) and the JSON form come from the generated base;
// this class adds the current offset, the shown name and the row that stands for a zone.
//
//   auto zone = DbTimeZoneMaster::Create(0, DbStatusMasterKeys::Active);   // the device's zone
//   zone->SetUTCOffset(deviceOffset);
//   zone->CurrentOffset();   // dSTOffset while dSTActive, else uTCOffset
//   zone->AbbrOrName();      // "EST", or the ISO name when there is no abbreviation
//
// Rows are held as std::shared_ptr. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/Generated/DbTimeZoneMasterBase.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::Client::Tables {

class DbTimeZoneMaster final : public DbTimeZoneMasterBase {
 public:
  explicit DbTimeZoneMaster(Passkey key) : DbTimeZoneMasterBase(key) {}

  // A zone row made by the app (not read): the status, an empty ISO name, lastUpdated now, and
  // the given key. Such a row stands for a zone on screen and is never registered or sent.
  [[nodiscard]] static std::shared_ptr<DbTimeZoneMaster> Create(std::int32_t rowID, DbStatusMasterKeys status) {
    auto row = DbRow::Create<DbTimeZoneMaster>(status);
    row->SetRowID(rowID);
    return row;
  }

  // The offset in force: the daylight-saving offset while daylight-saving time is active.
  [[nodiscard]] Platform::TimeSpan CurrentOffset() const noexcept { return dSTActive ? dSTOffset : uTCOffset; }
  // The abbreviation, or the ISO name when the abbreviation is missing or empty.
  [[nodiscard]] const std::optional<std::string>& AbbrOrName() const noexcept {
    return abbreviation && !abbreviation->empty() ? abbreviation : iSOName;
  }
};

}  // namespace Kelvora::Client::Tables

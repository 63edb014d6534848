// DbStatusMasterKeys: the value of every row's `status` column (and of the party-status columns
// of pending connections). The status table class exposes it as DbStatusMaster::Keys.
//
//   row->SetStatus(DbStatusMasterKeys::Inactive);
//   IsActiveStatus(DbStatusMasterKeys::Pending);   // true: a row is active when its status is above 0
//
// SQL text writes a status as its number in decimal.
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client {

enum class DbStatusMasterKeys : std::int16_t {
  Canceled = -60,
  NotInterested = -10,
  AcceptedOtherCanceled = -6,
  Accepted = -5,
  DeclinedApproval = -3,
  Declined = -2,
  Inactive = -1,
  Active = 1,
  Pending = 2,
  Sent = 3,
  NeedsApproval = 4,
  AcceptedWaiting = 6,
  Invited = 50,
  InProgress = 60,
  Logged = 65,
  Completed = 70,
  Closed = 80,
};
PLATFORM_ENUM_NAMES(DbStatusMasterKeys, Canceled, NotInterested, AcceptedOtherCanceled, Accepted, DeclinedApproval,
                    Declined, Inactive, Active, Pending, Sent, NeedsApproval, AcceptedWaiting, Invited, InProgress,
                    Logged, Completed, Closed)

// The active rule of every row: a status above 0.
[[nodiscard]] constexpr bool IsActiveStatus(DbStatusMasterKeys status) { return static_cast<std::int16_t>(status) > 0; }

}  // namespace Kelvora::Client

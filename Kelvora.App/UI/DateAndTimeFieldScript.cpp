/*
 * Starts the native date-and-time pick that the base class awaits and stores.
 */
#include "Kelvora.App/UI/DateAndTimeFieldScript.h"

#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Engine/Time.h"

namespace Kelvora::App::UI {

Platform::Task<Data::TryResult<Platform::DateTimeOffset>> DateAndTimeFieldScript::Pick() {
  const auto& value = Value();
  // A value of 15:00 at +02:00 is 13:00 UTC and opens as 14:00 on a device at +01:00.
  return AppManager::Popups()->GetDateTime(value ? value->UtcDateTime().ToLocalTime() : Platform::Time::Now());
}

}  // namespace Kelvora::App::UI

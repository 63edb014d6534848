/*
 * Shows the time zone of a role's first active address together with the current time there. A
 * display loads the address and then the zone, and leaves zone and name in the component, where
 * ShowTime reads them on each minute update. The update is registered once and reused by later
 * displays.
 */
#include "Kelvora.App/UI/MemTimeZoneFieldScript.h"

#include <utility>

#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Time.h"

namespace Kelvora::App::UI {

class MemTimeZoneTicker final {
 public:
  static Platform::Task<> Display(Platform::ObjectHandle<MemTimeZoneFieldScript> field,
                                  std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) {
    const auto address = co_await MemInfoFieldScript::FirstActive(role->MemberAddressesList());
    if (!address) {
      if (const auto shown = field.Get()) {
        shown->timeZone.reset();  // a ticker already running shows nothing more
        shown->tzName.clear();
        shown->SetText("");
      }
      co_return;
    }
    const auto client = AppManager::Database()->Client();
    if (!client) throw Platform::InvalidOperationException("The database manager has no client.");
    const auto zone = co_await client->GetRow<Client::Tables::DbTimeZoneMaster>(address->TimeZone());
    // Resolved after both loads, since the field may be destroyed during either.
    const auto shown = field.Get();
    if (!shown) co_return;
    shown->timeZone = zone;
    shown->tzName = zone->AbbrOrName().value_or("");
    // A second registration would run ShowTime twice per update, so a later display only swaps the
    // zone and redraws.
    if (shown->ticking_) {
      shown->ShowTime();
      co_return;
    }
    shown->ticking_ = true;
    AppManager::AddOnMinuteUpdate(shown->Owner(), [field] {
      if (const auto ticked = field.Get()) ticked->ShowTime();
    });
  }
};

void MemTimeZoneFieldScript::DisplayTimeZone() {
  SetDisplayTask(
      MemTimeZoneTicker::Display(std::static_pointer_cast<MemTimeZoneFieldScript>(shared_from_this()), RequireRole()));
}

void MemTimeZoneFieldScript::ShowTime() {
  // Without a zone the text stays as it is, which keeps the field empty after a role without an
  // address.
  if (!timeZone) return;
  // The offset is added to UTC, so 22:30 with an offset of two hours shows half past midnight; the
  // date is left out.
  SetText(Platform::Format("{0} ({1:t})", tzName, Platform::Time::UtcNow() + timeZone->CurrentOffset()));
}

}  // namespace Kelvora::App::UI

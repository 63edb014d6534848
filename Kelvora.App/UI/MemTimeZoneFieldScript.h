// MemTimeZoneFieldScript: display only: the time zone of a role's first active address with the
// local time there, "{zone} ({short time})", kept current by the minute ticker while the field's
// object exists. The zone is its abbreviation, or its ISO name when it has none; a role without
// an address shows nothing and starts no ticker.
//
//   auto zone = AddMemInfoField<MemTimeZoneFieldScript>(field, {}, &MemTimeZoneFieldScript::DisplayTimeZone, nullptr);
//
// Thread rule: main thread only (the ticker runs there). Ownership: a component of the field's
// object; the ticker's action holds it weakly.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Kelvora.Client/Tables/DbTimeZoneMaster.h"

namespace Kelvora::App::UI {

class MemTimeZoneFieldScript final : public MemInfoFieldScript {
 public:
  MemTimeZoneFieldScript() = default;
  MemTimeZoneFieldScript(const MemTimeZoneFieldScript& other) : MemInfoFieldScript(other) {}

  // The zone shown and its short name (empty without an address).
  std::shared_ptr<Client::Tables::DbTimeZoneMaster> timeZone;
  std::string tzName;

  void DisplayTimeZone();

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemTimeZoneFieldScript>(*this);
  }

 private:
  friend class MemTimeZoneTicker;
  void ShowTime();

  bool ticking_ = false;
};

}  // namespace Kelvora::App::UI

// DateFieldScript: a date field: an optional date-time shown in the short date form ("d",
// "12/25/2026"), picked with the native date picker.
//
//   auto start = go->AddComponent<DateFieldScript>();   // on an object with a field and a button
//   start->SetValue(Platform::DateTime(2026, 12, 25));
//
// The picker starts at the value, or at the current local time (the engine's wall clock) without one.
// Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "Kelvora.App/UI/DateTimeFieldBaseScript.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/ControlEvent.h"

namespace Kelvora::App::UI {

namespace internal {
// The change event of a date field, with the new date (none when cleared).
class DateChangedEvent : public Platform::ControlEvent<const std::optional<Platform::DateTime>&> {};
}  // namespace internal

class DateFieldScript : public DateTimeFieldBaseScript<Platform::DateTime, internal::DateChangedEvent> {
 public:
  using DateChangedEvent = internal::DateChangedEvent;

  DateFieldScript() = default;
  DateFieldScript(const DateFieldScript& other) = default;

  [[nodiscard]] std::string_view Format() const override { return "d"; }
  [[nodiscard]] Platform::Task<Data::TryResult<Platform::DateTime>> Pick() override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<DateFieldScript>(*this);
  }
};

}  // namespace Kelvora::App::UI

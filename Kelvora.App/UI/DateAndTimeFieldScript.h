// DateAndTimeFieldScript: a date-and-time field: an optional date-time with its offset from UTC,
// shown in the full date with short time form ("f", "Friday, December 25, 2026 3:04 PM" at the
// value's own offset), picked with the native date picker and then the time picker.
//
//   auto meeting = go->AddComponent<DateAndTimeFieldScript>();
//   meeting->SetValue(Platform::DateTimeOffset(Platform::DateTime::Now()));
//
// Values are compared by instant: the same moment at another offset changes nothing. The
// picker starts at the value in local time, or at the current local time without one.
// Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "Kelvora.App/UI/DateTimeFieldBaseScript.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/ControlEvent.h"

namespace Kelvora::App::UI {

namespace internal {
// The change event of a date-and-time field, with the new value (none when cleared).
class DateTimeChangedEvent : public Platform::ControlEvent<const std::optional<Platform::DateTimeOffset>&> {};
}  // namespace internal

class DateAndTimeFieldScript
    : public DateTimeFieldBaseScript<Platform::DateTimeOffset, internal::DateTimeChangedEvent> {
 public:
  using DateTimeChangedEvent = internal::DateTimeChangedEvent;

  DateAndTimeFieldScript() = default;
  DateAndTimeFieldScript(const DateAndTimeFieldScript& other) = default;

  [[nodiscard]] std::string_view Format() const override { return "f"; }
  [[nodiscard]] Platform::Task<Data::TryResult<Platform::DateTimeOffset>> Pick() override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<DateAndTimeFieldScript>(*this);
  }
};

}  // namespace Kelvora::App::UI

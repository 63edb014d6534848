// Calendar: a date-time picker control: a month page of days and a time of day, showing and
// editing one date-time. What it lets the user pick is its selection mode: Date (1), Time (2)
// or DateTime (3), the values the app's picker kinds use.
//
//   auto calendar = go->AddComponent<Calendar>();
//   calendar->SetSelectionMode(CalendarSelectionMode::Date);
//   calendar->SetDateTime(DateTime(2026, 12, 25, 15, 4, 0));
//   calendar->Initialize();              // shows December 2026
//   calendar->SelectDay(31);             // 12/31/2026 3:04 PM; OnValueChanged raised
//   calendar->SelectTime(9, 30);         // 12/31/2026 9:30 AM (not in Date mode)
//
// Picking a day keeps the time of day, picking a time keeps the day; a day beyond the shown
// month's last, or a time outside the day, throws ArgumentOutOfRangeException. A mode that
// does not pick the date (Time) ignores SelectDay and the month pages; one that does not pick
// the time (Date) ignores SelectTime.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ControlEvent.h"

namespace Platform {

enum class CalendarSelectionMode : std::int32_t { Date = 1, Time = 2, DateTime = 3 };
PLATFORM_ENUM_NAMES(CalendarSelectionMode, Date, Time, DateTime)

class Calendar : public Component {
 public:
  Calendar() = default;

  [[nodiscard]] CalendarSelectionMode SelectionMode() const noexcept { return selectionMode_; }
  void SetSelectionMode(CalendarSelectionMode mode) noexcept { selectionMode_ = mode; }
  [[nodiscard]] Platform::DateTime GetDateTime() const noexcept { return dateTime_; }
  // Sets the date-time silently (the shown month follows at Initialize).
  void SetDateTime(Platform::DateTime value) noexcept { dateTime_ = value; }

  // Shows the month of the date-time.
  void Initialize() {
    shownYear_ = dateTime_.Year();
    shownMonth_ = dateTime_.Month();
  }
  [[nodiscard]] int ShownYear() const noexcept { return shownYear_; }
  [[nodiscard]] int ShownMonth() const noexcept { return shownMonth_; }
  // Pages to the next (+1) or previous (-1) months.
  void ShowMonth(int offset) {
    if (!PicksDate()) return;
    const int index = shownYear_ * 12 + (shownMonth_ - 1) + offset;
    shownYear_ = index / 12;
    shownMonth_ = index % 12 + 1;
  }

  // Picks a day of the shown month, keeping the time of day.
  void SelectDay(int day) {
    if (!PicksDate()) return;
    if (day < 1 || day > Platform::DateTime::DaysInMonth(shownYear_, shownMonth_))
      throw ArgumentOutOfRangeException("day");
    Set(Platform::DateTime(shownYear_, shownMonth_, day, dateTime_.Kind()) + dateTime_.TimeOfDay());
  }
  // Picks a time of day, keeping the day.
  void SelectTime(int hour, int minute) {
    if (!PicksTime()) return;
    if (hour < 0 || hour > 23) throw ArgumentOutOfRangeException("hour");
    if (minute < 0 || minute > 59) throw ArgumentOutOfRangeException("minute");
    Set(Platform::DateTime(dateTime_.Year(), dateTime_.Month(), dateTime_.Day(), hour, minute, 0, dateTime_.Kind()));
  }

  // Raised with the new date-time when the user picked a day or a time.
  [[nodiscard]] ControlEvent<Platform::DateTime>& OnValueChanged() noexcept { return onValueChanged_; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Calendar>(*this); }

 protected:
  void RemapReferences(const ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(onValueChanged_);
  }

 private:
  [[nodiscard]] bool PicksDate() const noexcept { return selectionMode_ != CalendarSelectionMode::Time; }
  [[nodiscard]] bool PicksTime() const noexcept { return selectionMode_ != CalendarSelectionMode::Date; }
  void Set(Platform::DateTime value) {
    dateTime_ = value;
    onValueChanged_.Raise(dateTime_);
  }

  CalendarSelectionMode selectionMode_ = CalendarSelectionMode::DateTime;
  Platform::DateTime dateTime_;
  int shownYear_ = 1;
  int shownMonth_ = 1;
  ControlEvent<Platform::DateTime> onValueChanged_;
};

}  // namespace Platform

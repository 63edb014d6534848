// DatePickerPopupScript: a calendar for a date, a time or both, with a select button.
// OnClose(result) is raised once when the popup closes: success with the calendar's date-time
// after OnSelectClicked, a failed TryResult when it closed any other way.
//
//   popup->Initialize("Start", PickerKind::Date, DateTime(2026, 12, 25));
//   auto token = popup->OnClose().Subscribe([](const TryResult<DateTime>& picked) { ... });
//
// Thread rule: main thread only. Ownership: a component; the calendar refers into its tree.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.App/Shell/PickerKind.h"
#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Engine/UI/Calendar.h"

namespace Kelvora::App::UI::Popups {

class DatePickerPopupScript final : public PopupScript {
 public:
  using Result = Data::TryResult<Platform::DateTime>;

  DatePickerPopupScript() = default;
  DatePickerPopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<Platform::Calendar> calendar)
      : PopupScript(std::move(titleText)), calendar_(std::move(calendar)) {}
  DatePickerPopupScript(const DatePickerPopupScript& other) : PopupScript(other), calendar_(other.calendar_) {}

  // Throws InvalidOperationException when the template has no calendar.
  void Initialize(const std::string& title, PickerKind type, Platform::DateTime selectedDateTime);
  // Bound to the select button: the calendar's date-time, then closes.
  void OnSelectClicked();
  [[nodiscard]] Platform::Event<const Result&>& OnClose() noexcept { return *onClose_; }
  [[nodiscard]] const std::shared_ptr<Platform::Calendar>& GetCalendar() const noexcept { return calendar_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<DatePickerPopupScript>(*this);
  }

 protected:
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(calendar_);
  }

 private:
  std::shared_ptr<Platform::Calendar> calendar_;
  Result result_;
  Platform::NotCopied<Platform::Event<const Result&>> onClose_;
};

}  // namespace Kelvora::App::UI::Popups

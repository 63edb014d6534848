/*
 * Sets up the calendar and keeps the date-time picked by the select button. The result is raised
 * on destruction, so closing without a selection reports the untouched default.
 */
#include "Kelvora.App/UI/Popups/DatePickerPopupScript.h"

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI::Popups {

void DatePickerPopupScript::Initialize(const std::string& title, PickerKind type, Platform::DateTime selectedDateTime) {
  if (!calendar_) throw Platform::InvalidOperationException(Platform::Format("The popup {0} has no calendar.", Path()));
  PopupScript::Initialize(title);
  // Cast by number, so the values of PickerKind must match those of CalendarSelectionMode.
  calendar_->SetSelectionMode(static_cast<Platform::CalendarSelectionMode>(type));
  calendar_->SetDateTime(selectedDateTime);
  calendar_->Initialize();
}

void DatePickerPopupScript::OnSelectClicked() {
  if (calendar_) result_ = Result(calendar_->GetDateTime());
  Close();
}

void DatePickerPopupScript::OnDestroy() {
  PopupScript::OnDestroy();
  onClose_->Raise(result_);
}

}  // namespace Kelvora::App::UI::Popups

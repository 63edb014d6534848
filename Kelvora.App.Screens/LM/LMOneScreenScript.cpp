/*
 * Runs the screen on which a meeting is put together and sent. Loading is one coroutine: the base
 * class loads first, then the role's tagline is shown, the fields are subscribed, and the time
 * zone is read last. Edits flow from the fields into the shared meeting object and end in a
 * completeness check that swaps the send button with the hint. Coroutines and callbacks hold the
 * screen weakly and check it again after each wait, since it can be destroyed meanwhile.
 */
#include "Kelvora.App.Screens/LM/LMOneScreenScript.h"

#include <string>
#include <utility>

#include "Kelvora.App/Data/PendConnectionType.h"
#include "Kelvora.App/Data/SendDisplayInfo.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/LocalTimeZone.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Time.h"

namespace Kelvora::App::Screens::LM {

using Client::Tables::DbTimeZoneMaster;

namespace {

// The device's zone as a row that is never stored: its current offset and its name.
std::shared_ptr<DbTimeZoneMaster> DeviceTimeZone() {
  auto zone = DbTimeZoneMaster::Create(0, Client::DbStatusMasterKeys::Active);
  // The offset is taken for the present moment, so it reflects daylight saving time as it stands
  // now.
  zone->SetUTCOffset(Platform::DateTime::LocalUtcOffset(Platform::Time::UtcNow()));
  zone->SetISOName(Platform::LocalTimeZoneName());
  return zone;
}

}  // namespace

Platform::Task<> LMOneScreenScript::OnScreenLoaded(const Data::Args& data) {
  const auto self = Self();
  // Connection() is read further down, after this load has finished, so the order of the two must
  // stay.
  auto loading = ConnectionProfileScreenScript::OnScreenLoaded(data);
  co_await std::move(loading);
  if (self.expired()) co_return;

  // A copy of the shared pointer, which keeps the meeting alive across the waits below even if the
  // screen goes.
  const auto meeting = Connection();
  const auto role = meeting->ToRole();
  if (!role) throw Platform::InvalidOperationException("The meeting has no invited role.");
  if (options) options->Initialize(meeting);
  DisplayRole(*role);

  if (taglineField) {
    auto reading = Extensions::GetData(*role);
    const auto account = co_await std::move(reading);
    // The display task is started while the screen is locked but awaited outside the block. The
    // optional carries it out, so no strong reference is held during the wait.
    std::optional<Platform::Task<>> showing;
    {
      const auto screen = self.lock();
      if (!screen) co_return;
      taglineField->SetMember(account, role);
      showing.emplace(taglineField->Display());
    }
    co_await std::move(*showing);
    if (self.expired()) co_return;
  }

  if (locationField) {
    // The subscriptions live in tokens_ and capture the weak pointer, so the screen does not keep
    // itself alive through its own fields.
    tokens_.push_back(locationField->OnEndValidEdit().Subscribe([self](const std::string& text) {
      if (const auto screen = self.lock()) screen->Connection()->SetLocation(text);
    }));
    tokens_.push_back(locationField->OnValidityChanged().Subscribe([self](bool) {
      if (const auto screen = self.lock()) screen->CheckComplete();
    }));
  }
  if (options) {
    // Subscribed before UpdateFieldsFromData, so a change raised while the picker is being filled
    // already reaches the check.
    tokens_.push_back(options->OnChanged().Subscribe([self](bool) {
      if (const auto screen = self.lock()) screen->CheckComplete();
    }));
    options->UpdateFieldsFromData();
  }
  if (dateTimeField) {
    dateTimeField->InvalidateOnEmpty();
    tokens_.push_back(
        dateTimeField->OnValueChanged().Subscribe([self](const std::optional<Platform::DateTimeOffset>& value) {
          if (const auto screen = self.lock()) screen->OnDateChanged(value);
        }));
  }
  // Sets the first state of button and hint, as no field need have raised an event yet.
  CheckComplete();

  auto reading = ReadTimeZone();
  const auto zone = co_await std::move(reading);
  const auto screen = self.lock();
  if (!screen) co_return;
  // Until this point OnDateChanged finds no zone and stores a picked value with the offset it came
  // with.
  meeting->SetTimeZone(zone);
  // A date picked while the zone was read takes the zone's offset now.
  if (dateTimeField && dateTimeField->Value()) OnDateChanged(dateTimeField->Value());

  const std::weak_ptr<LMOneScreenScript> ticked = screen;
  // Registered after the zone is set, because ShowTimeZone returns without writing when the
  // meeting has none.
  AppManager::AddOnMinuteUpdate(Owner(), [ticked] {
    if (const auto shown = ticked.lock()) shown->ShowTimeZone();
  });
  if (sendButton) {
    // Bound last, so a click cannot start a send before the zone has been read and set.
    tokens_.push_back(sendButton->OnClick().Subscribe([self] { Platform::Forget(Send(self)); }));
  }
}

// Static, so nothing of the screen is touched while the address and the zone row are being read.
Platform::Task<std::shared_ptr<DbTimeZoneMaster>> LMOneScreenScript::ReadTimeZone() {
  const auto role = AppManager::Members()->Current();
  auto finding = UI::MemInfoFieldScript::FirstActive(role->MemberAddressesList());
  const auto address = co_await std::move(finding);
  if (!address) co_return DeviceTimeZone();

  const auto client = AppManager::Database()->Client();
  if (!client) throw Platform::InvalidOperationException("The database manager has no client.");
  std::shared_ptr<DbTimeZoneMaster> zone;
  // The flag brings a row that was not found and a null row to the same fallback. Other exceptions
  // leave this method and end the load.
  bool missing = false;
  try {
    auto reading = client->GetRow<DbTimeZoneMaster>(address->TimeZone());
    zone = co_await std::move(reading);
  } catch (const Platform::KeyNotFoundException&) {
    missing = true;
  }
  if (missing || !zone) {
    // An address naming no usable zone still lets the member propose a meeting.
    Platform::Log::Warning(Platform::Format(
        "The address's time zone {0} has no active row; the device's time zone is used.", address->TimeZone()));
    co_return DeviceTimeZone();
  }
  co_return zone;
}

// Replaces the offset without converting the time. A pick of 15:00 +01:00 for a zone at -05:00 is
// stored as 15:00 -05:00, not as 09:00 -05:00.
void LMOneScreenScript::OnDateChanged(const std::optional<Platform::DateTimeOffset>& value) {
  const auto& meeting = Connection();
  if (!meeting) return;
  if (!value) {
    meeting->SetDateTime(std::nullopt);
  } else if (const auto& zone = meeting->TimeZone()) {
    // The picked clock time, meant in the meeting's zone.
    meeting->SetDateTime(Platform::DateTimeOffset(value->ClockDateTime(), zone->CurrentOffset()));
  } else {
    meeting->SetDateTime(value);
  }
  CheckComplete();
}

void LMOneScreenScript::ShowTimeZone() {
  const auto& meeting = Connection();
  if (!meeting || !meeting->TimeZone() || !timeZoneText) return;
  const auto& zone = meeting->TimeZone();
  // Adding the offset to the UTC time gives the zone's wall clock: 20:04 UTC with an offset of -5
  // hours becomes 15:04.
  timeZoneText->SetText(Platform::Format(TimeZoneFormat, UI::KVText::Literal(zone->AbbrOrName().value_or("")),
                                         Platform::Time::UtcNow() + zone->CurrentOffset()));
}

void LMOneScreenScript::CheckComplete() {
  // A missing picker, date field or place field counts as incomplete, so the button then stays
  // hidden.
  const bool complete = options && options->GetIsComplete() && dateTimeField && dateTimeField->IsValid() &&
                        locationField && locationField->IsValid();
  if (sendButton) sendButton->Owner()->SetActive(complete);
  if (fieldsIncomplete) fieldsIncomplete->SetActive(!complete);
}

Platform::Task<> LMOneScreenScript::Send(std::weak_ptr<LMOneScreenScript> self) {
  std::shared_ptr<Data::MeetConnection> meeting;
  std::shared_ptr<UI::FieldScript> field;
  {
    // The strong reference ends with this block. Only the meeting and the text field are carried
    // into the wait for the send.
    const auto screen = self.lock();
    if (!screen) co_return;
    meeting = screen->Connection();
    field = screen->SendDisplayInfoField();
  }
  auto sending = AppManager::Popups()->ShowLoading(meeting->Send(), true);
  (void)co_await std::move(sending);
  // The send has finished by now. Without a screen or a text field only the confirmation is left
  // out.
  if (self.expired() || !field) co_return;

  auto reading = field->GetField();
  const auto row = co_await std::move(reading);
  if (self.expired()) co_return;
  const auto texts = row->GetJsonValue<Data::SendDisplayInfo>();
  auto popup = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  popup->Initialize(texts.MessageTitle().value_or(""), texts.GetMessage(Data::PendConnectionType::Request, 1),
                    [] {
                      // Back once the popup is gone: while it raises its close it is still in the
                      // scene, and a popup answers Back by closing and vetoing the move.
                      Platform::MainThreadQueue::Instance().Post(
                          [] { Platform::Forget(AppManager::Screens()->GoBack()); });
                    });
}

void LMOneScreenScript::OnDestroy() {
  // The subscriptions are dropped before the base class does its own cleanup.
  tokens_.clear();
  ConnectionProfileScreenScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LM

/*
 * Leads from a search without results to an invited contact. CheckInvite has the text judged by
 * IsValidInviteEmail, which leaves the parsed address in inviteAddress_; the yes button then opens
 * the name panel through AskForInviteeInfo, and the next button runs Confirm, which builds the
 * contact and passes it to OnSelectContact. inviteAddress_ and confirmed_ carry the state between
 * these steps. The panel can be destroyed while a step waits, so code that resumes after an await
 * goes through a weak pointer before it touches the panel again.
 */
#include "Kelvora.App.Screens/SearchInviteScript.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::Screens {

using Client::Tables::DbMemberRoleMaster;

namespace {

void SetShown(const std::shared_ptr<Platform::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// The words of a display name, split at spaces.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is cleared before the next word is
      // collected.
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

// The handlers hold the panel weakly, so a subscription does not keep it alive. The tokens are
// stored in tokens_ and dropped in OnDestroy.
Platform::Task<> SearchInviteScript::OnScreenLoaded(const Data::Args&) {
  const auto self = WeakSelf();
  for (const auto& field : {inviteeFirstField, inviteeLastField}) {
    if (!field) continue;
    tokens_.push_back(field->OnValidityChanged().Subscribe([self](bool valid) {
      if (const auto panel = self.lock()) panel->ValidateInviteeInfo(valid);
    }));
  }
  if (inviteeInfoBoxNextButton) {
    // Confirm is static and receives the weak pointer, so the forgotten task does not own the
    // panel while it runs.
    tokens_.push_back(inviteeInfoBoxNextButton->OnClick().Subscribe([self] { Platform::Forget(Confirm(self)); }));
  }
  co_return;
}

Platform::Task<bool> SearchInviteScript::OnScreenCleanup(ScreenName nextScreen, bool) {
  if (nextScreen != ViewProfileScreen()) AppManager::Members()->ClearTempIDs();
  co_return true;
}

Platform::Task<> SearchInviteScript::CheckInvite(bool anyResults, std::string search, Rows rawResults) {
  if (anyResults) co_return;
  const auto self = WeakSelf();
  if (!Owner()) co_return;
  auto checking = AppManager::Popups()->ShowLoading(IsValidInviteEmail(Utilities::ToLower(search), std::move(rawResults)),
                                                    true);
  const bool valid = co_await std::move(checking);
  // The panel may have gone during the check, so it is locked before inviteAddress_ is read.
  const auto panel = self.lock();
  if (!panel || !valid || !inviteAddress_) co_return;
  SetShown(inviteBox, true);
  // In this class a false argument does nothing, so the box shown just above stays visible; the
  // call is there for subclasses that override ShowResults.
  ShowResults(false);
  if (inviteBoxText) {
    inviteBoxText->SetText(Platform::Format(QuestionFormat, UI::KVText::Literal(inviteAddress_->Address)));
  }
}

// The tests run from cheap to costly: parsing and the rows at hand need no waiting, then come the
// member's own addresses, then the lookup among all members. inviteAddress_ is emptied first, so
// text that does not parse leaves none behind. It stays set when a later test fails, so the
// address alone does not mean it may be invited; the returned value decides.
Platform::Task<bool> SearchInviteScript::IsValidInviteEmail(std::string email, Rows rawResults) {
  // Judged on the parsed address, so a display name or spaces around it change nothing.
  inviteAddress_.reset();
  std::optional<Data::MailAddress> parsed;
  if (!AppManager::Emails()->TryParseAddress(email, parsed) || !parsed) co_return false;
  // Lowered once here, and the compared values are lowered too, so case makes no difference. The
  // lowered form is also what the panels show and the contact receives.
  parsed->Address = Utilities::ToLower(parsed->Address);
  inviteAddress_ = parsed;
  const std::string address = parsed->Address;

  for (const auto& row : rawResults) {
    // Rows whose email is missing or not a string are passed over.
    const auto* value = row[DbMemberRoleMaster::EmailColumn()];
    if (value && value->is_string() && Utilities::ToLower(value->get<std::string>()) == address) co_return false;
  }
  const auto self = WeakSelf();
  auto owning = IsOwnAddress(address);
  const bool own = co_await std::move(owning);
  if (own) co_return false;
  // A member this search did not show (a display name that misses the member's name, a role
  // the member may not view) is still a member: never invited as a new account.
  auto existing = AppManager::Members()->CheckMemberExists(address);
  const bool exists = co_await std::move(existing);
  // No member of the panel is touched after the first await; a panel that has gone simply turns
  // the answer into false.
  co_return !exists && !self.expired();
}

// Reads the roles' address lists one after another and stops at the first match. An address row
// without an email is skipped.
Platform::Task<bool> SearchInviteScript::IsOwnAddress(std::string address) {
  auto listing = Extensions::GetRoles(AppManager::Members()->CurrentData());
  const auto roles = co_await Platform::ReleaseContext(std::move(listing));
  for (const auto& role : roles) {
    auto reading = role->MemberEmailsList()->TypedGetActive();
    const auto rows = co_await Platform::ReleaseContext(std::move(reading));
    for (const auto& row : rows) {
      if (row->Email() && Utilities::ToLower(*row->Email()) == address) co_return true;
    }
  }
  co_return false;
}

void SearchInviteScript::ShowResults(bool show) {
  if (!show) return;
  SetShown(inviteBox, false);
  SetShown(inviteeInfoBox, false);
}

void SearchInviteScript::ResetResults() { ShowResults(true); }

void SearchInviteScript::OnYesInviteClicked() { AskForInviteeInfo(); }

// Clearing confirmed_ re-arms Confirm for this showing of the panel. The first word of the display
// name becomes the first name and the last word the last name, so "Ann Marie Lee" gives "Ann" and
// "Lee", while "Ann" alone leaves the last name empty.
void SearchInviteScript::AskForInviteeInfo() {
  confirmed_ = false;
  SetShown(inviteeInfoBox, true);
  SetShown(inviteBox, false);
  const std::string address = inviteAddress_ ? inviteAddress_->Address : std::string();
  if (inviteeInfoBoxText) inviteeInfoBoxText->SetText(Platform::Format(InvitingFormat, UI::KVText::Literal(address)));
  const auto words = inviteAddress_ ? Words(inviteAddress_->DisplayName) : std::vector<std::string>{};
  if (inviteeFirstField) inviteeFirstField->SetText(words.empty() ? std::string() : words.front());
  if (inviteeLastField) inviteeLastField->SetText(words.size() >= 2 ? words.back() : std::string());
  // Sets the next button for the prefilled names at once, without relying on a validity event from
  // SetText.
  ValidateInviteeInfo(true);
}

// One field's event says nothing about the other, so both are read afresh. A missing field counts
// as invalid and keeps the button off.
void SearchInviteScript::ValidateInviteeInfo(bool) {
  if (!inviteeInfoBoxNextButton) return;
  inviteeInfoBoxNextButton->SetInteractable(inviteeFirstField && inviteeFirstField->IsValid() && inviteeLastField &&
                                            inviteeLastField->IsValid());
}

// Locks the panel in short blocks, so no strong reference is held across the await. The contact is
// complete before confirmed_ is set, and a return before that point leaves the panel open for
// another try.
Platform::Task<> SearchInviteScript::Confirm(std::weak_ptr<SearchInviteScript> self) {
  std::shared_ptr<Data::DeviceContact> contact;
  {
    const auto panel = self.lock();
    if (!panel || !panel->inviteAddress_ || panel->confirmed_) co_return;
    // Names that do not pass their fields' rows make no contact.
    const auto valid = [](const std::shared_ptr<UI::KVInputField>& field) { return field && field->IsValid(); };
    if (!valid(panel->inviteeFirstField) || !valid(panel->inviteeLastField)) co_return;
    contact = std::make_shared<Data::DeviceContact>(panel->inviteeFirstField->Text(), panel->inviteeLastField->Text(),
                                                    panel->inviteAddress_->Address);
    // Confirmed once: a second tap before the contact is placed adds no second one.
    panel->confirmed_ = true;
    SetShown(panel->inviteeInfoBox, false);
  }
  // Declared outside the block so that the task outlives the lock under which it is created.
  std::optional<Platform::Task<>> selecting;
  {
    const auto panel = self.lock();
    if (!panel) co_return;
    selecting.emplace(panel->OnSelectContact(contact));
  }
  co_await std::move(*selecting);
  // Hides the invitation panels once the contact has been placed, if the panel still exists.
  if (const auto panel = self.lock()) panel->ShowResults(true);
}

void SearchInviteScript::OnDestroy() {
  tokens_.clear();
  Component::OnDestroy();
}

}  // namespace Kelvora::App::Screens

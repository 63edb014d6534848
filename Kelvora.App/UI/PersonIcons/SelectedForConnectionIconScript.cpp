/*
 * Switches one slot between a member tile and a contact tile. Initialize looks up both tiles and
 * the button on the slot's object and must run first, since the other methods skip whatever is
 * null. SetID empties one tile before filling the other, and both it and Clear end in ShowFilled,
 * which sets the button and tells the listeners.
 */
#include "Kelvora.App/UI/PersonIcons/SelectedForConnectionIconScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::App::UI::PersonIcons {

void SelectedForConnectionIconScript::Initialize() {
  memberScript = GetComponent<MemberIconScript>();
  contactScript = GetComponent<ContactIconScript>();
  button = GetComponent<Platform::Button>();
  if (contactScript) contactScript->Initialize(nullptr);
  if (memberScript) memberScript->Initialize(nullptr);
  if (!button) return;
  // Weak, so that the button's subscription does not keep the slot alive.
  const std::weak_ptr<SelectedForConnectionIconScript> weak = Self();
  *clickToken_ = button->OnClick().Subscribe([weak] {
    const auto self = weak.lock();
    if (self) self->onClick_.Raise(self);
  });
}

// The button is set before the event, so a listener already sees the slot in its final state.
void SelectedForConnectionIconScript::ShowFilled(bool enabled) {
  if (button) button->SetInteractable(enabled);
  onChanged_.Raise(Self());
}

Platform::Task<> SelectedForConnectionIconScript::SetID(std::int64_t memberRoleID) {
  // Held in the coroutine's frame, so the component outlives the waits below.
  const auto self = Self();
  if (memberRoleID == Client::Tables::DbMemberRoleMaster::None) {
    // Clear raises OnChanged itself; returning here keeps it to one event.
    Clear();
    co_return;
  }
  if (auto contact = AppManager::Members()->GetContactFromTempID(memberRoleID)) {
    if (memberScript) memberScript->ClearMember();
    if (contactScript) contactScript->SetContact(std::move(contact));
  } else {
    if (contactScript) contactScript->SetContact(nullptr);
    auto record = co_await AppManager::Members()->SearchMember(memberRoleID);
    auto result = co_await Extensions::AddConnection(std::move(record));
    // The slot's object may have been destroyed during the waits; then the result is dropped
    // without touching tiles or listeners.
    if (!Exists()) co_return;
    if (memberScript) memberScript->SetMember(std::move(result));
  }
  ShowFilled(true);
}

void SelectedForConnectionIconScript::Clear() {
  if (contactScript) contactScript->SetContact(nullptr);
  if (memberScript) memberScript->ClearMember();
  ShowFilled(false);
}

bool SelectedForConnectionIconScript::Filled() const {
  return (memberScript && memberScript->HasMember()) || (contactScript && contactScript->HasContact());
}

bool SelectedForConnectionIconScript::HasMember() const { return memberScript && memberScript->HasMember(); }

bool SelectedForConnectionIconScript::HasContactEmail(const std::string& email) const {
  if (!contactScript || !contactScript->contact) return false;
  const auto& emails = contactScript->contact->Emails;
  return std::find(emails.begin(), emails.end(), email) != emails.end();
}

}  // namespace Kelvora::App::UI::PersonIcons

/*
 * Ties the invitation panel to the tiles of the search screen. The address check runs the base
 * check first and then looks through the screen's contact tiles, so a contact added by
 * OnSelectContact blocks its own address from then on.
 */
#include "Kelvora.App.Screens/LC/LCSomeoneInviteScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/CloneTemplate.h"

namespace Kelvora::App::Screens::LC {

using UI::PersonIcons::ContactIconScript;

Platform::Task<bool> LCSomeoneInviteScript::IsValidInviteEmail(std::string email, Rows rawResults) {
  const std::weak_ptr<LCSomeoneInviteScript> self =
      std::static_pointer_cast<LCSomeoneInviteScript>(shared_from_this());
  auto checking = SearchInviteScriptOf::IsValidInviteEmail(std::move(email), std::move(rawResults));
  const bool valid = co_await std::move(checking);
  // The panel may be gone once the base check resumes, so it is locked before InviteAddress() is
  // read as a member.
  const auto panel = self.lock();
  if (!valid || !panel || !InviteAddress()) co_return false;
  const auto screen = SearchScript();
  if (!screen) co_return false;
  const auto& address = InviteAddress()->Address;
  co_return std::none_of(screen->Icons().begin(), screen->Icons().end(), [&address](const auto& icon) {
    const auto* tile = dynamic_cast<const ContactIconScript*>(icon.get());
    if (tile == nullptr || !tile->contact) return false;
    const auto& emails = tile->contact->Emails;
    // Just the contact's side is lowered here, so a match needs InviteAddress()->Address to be in
    // lower case.
    return std::any_of(emails.begin(), emails.end(),
                       [&address](const std::string& e) { return Utilities::ToLower(e) == address; });
  });
}

Platform::Task<> LCSomeoneInviteScript::OnSelectContact(std::shared_ptr<Data::DeviceContact> contact) {
  const auto screen = SearchScript();
  if (!screen || !contactIconTemplate) co_return;
  auto tile = UI::CloneTemplate(contactIconTemplate, screen->ContentArea());
  tile->Initialize(contactIconTemplate, std::move(contact));
  screen->SetUpIcon(tile);
  tile->AddOnClick(&ContactIconScript::ShowContactInfo);
  tile->SetSelected(true);
  tile->Owner()->SetSiblingIndex(0);
  if (screen->contentAreaPlaceholder) screen->contentAreaPlaceholder->SetActive(false);
  // Runs last because the button's state depends on the tile being selected.
  screen->UpdateConnectButton();
}

}  // namespace Kelvora::App::Screens::LC

/*
 * Fills a tile from an address-book contact and can rebuild it from a snapshot. GetData stores the
 * contact in a ContactIconData, whose Create makes a new tile, initialises it and passes the same
 * shared contact to SetContact.
 */
#include "Kelvora.App/UI/PersonIcons/ContactIconScript.h"

#include <utility>

#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Core/Format.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::UI::PersonIcons {

std::int64_t ContactIconScript::ContactIconData::ID() const {
  return contact_ ? contact_->TempMemberRoleID() : Client::Tables::DbMemberRoleMaster::None;
}

ContactIconScript::TilePtr ContactIconScript::ContactIconData::Create(
    const std::shared_ptr<Platform::Transform>& parent) {
  auto tile = TypedIconData::Create(parent);
  tile->Initialize(TemplateTile());
  tile->SetContact(contact_);
  return tile;
}

std::int64_t ContactIconScript::ID() const {
  return contact ? contact->TempMemberRoleID() : Client::Tables::DbMemberRoleMaster::None;
}

std::optional<std::string> ContactIconScript::Email() const {
  // Calling front() on an empty list is undefined, so a contact without addresses is answered
  // here, like a tile without a contact.
  if (!contact || contact->Emails.empty()) return std::nullopt;
  return contact->Emails.front();
}

std::shared_ptr<Data::PersonIconData> ContactIconScript::GetData() { return std::make_shared<ContactIconData>(*this); }

ContactIconScript::TilePtr ContactIconScript::AsTileType() {
  return std::static_pointer_cast<ContactIconScript>(shared_from_this());
}

void ContactIconScript::Initialize(TilePtr templateTile, ContactPtr displayContact) {
  Initialize(std::move(templateTile));
  SetContact(std::move(displayContact));
}

// A null contact is stored too: ID and Email then report nobody at once, while the name, photo and
// interactable state stay untouched.
void ContactIconScript::SetContact(ContactPtr displayContact) {
  contact = std::move(displayContact);
  if (!contact) return;
  if (nameText) nameText->SetText(KVText::Literal(contact->Name()));
  SetInteractable(true);
  if (contact->Photo && profileImage) profileImage->SetSprite(Platform::Sprite::Create(contact->Photo));
}

// Reads the contact at the moment of the click, so the popup describes whoever the tile holds
// then; a tile without a contact opens nothing.
void ContactIconScript::ShowContactInfo(TilePtr icon) {
  if (!icon || !icon->contact) return;
  const auto title = Platform::Format("Contact: {0}", icon->contact->Name());
  AppManager::Popups()->Show<Popups::MessagePopupScript>()->Initialize(title, icon->contact->ToString());
}

}  // namespace Kelvora::App::UI::PersonIcons

// ContactIconScript: the tile of an address-book contact who is not a member yet (someone picked
// for an invitation), standing for the contact's temporary member-role id.
//
//   auto tile = CloneTemplate(contactTemplate, list);
//   tile->Initialize(contactTemplate, contact);
//   tile->AddOnClick(&ContactIconScript::ShowContactInfo);   // "Contact: Ana Berg" with its details
//
// Without a contact the tile keeps what it showed; with one it shows the contact's name and
// photo (a contact without a photo keeps the sprite shown before) and becomes interactable.
// The contact's name enters the rich text as a literal span.
// Thread rule: main thread only. Ownership: a component of the tile's object; it shares the
// contact with the member manager's registry of temporary ids.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconScriptOf.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI::PersonIcons {

class ContactIconScript final : public PersonIconScriptOf<std::shared_ptr<Data::DeviceContact>, ContactIconScript> {
 public:
  using ContactPtr = std::shared_ptr<Data::DeviceContact>;

  // The snapshot of a contact tile: its contact besides the selection, template and handlers.
  class ContactIconData final : public TypedIconData {
   public:
    explicit ContactIconData(const ContactIconScript& tile) : TypedIconData(tile), contact_(tile.contact) {}
    [[nodiscard]] std::int64_t ID() const override;
    [[nodiscard]] const ContactPtr& Contact() const noexcept { return contact_; }

   protected:
    TilePtr Create(const std::shared_ptr<Platform::Transform>& parent) override;

   private:
    ContactPtr contact_;
  };

  ContactIconScript() = default;
  ContactIconScript(const ContactIconScript&) = default;

  // The shown contact, or null.
  ContactPtr contact;

  // The contact's temporary member-role id (DbMemberRoleMaster::None without a contact).
  [[nodiscard]] std::int64_t ID() const override;
  // The contact's first e-mail address, or none.
  [[nodiscard]] std::optional<std::string> Email() const override;
  [[nodiscard]] std::shared_ptr<Data::PersonIconData> GetData() override;
  [[nodiscard]] ContactPtr Item() const override { return contact; }
  [[nodiscard]] TilePtr AsTileType() override;
  [[nodiscard]] bool HasContact() const noexcept { return contact != nullptr; }

  using PersonIconScriptOf::Initialize;
  void Initialize(TilePtr templateTile, ContactPtr displayContact);
  void SetContact(ContactPtr displayContact);

  // A click action: a message popup with the contact's name and details.
  static void ShowContactInfo(TilePtr icon);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<ContactIconScript>(*this);
  }
};

}  // namespace Kelvora::App::UI::PersonIcons

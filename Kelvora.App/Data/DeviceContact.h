// DeviceContact: an address-book contact that stands in for a person who is not a member yet
// (someone invited by name and e-mail address). It takes a temporary member-role id from the
// member manager on first use, so that connection screens and person icons treat it like a role.
//
//   auto contact = std::make_shared<DeviceContact>("Ana", "Berg", "Ana@Example.org");
//   contact->Name();               // "Ana Berg"; Emails holds "ana@example.org"
//   contact->TempMemberRoleID();   // -200 for the first contact of a run, kept afterwards
//   contact->ToString();           // "Name: Ana Berg\nEmail: ana@example.org\n"
//
// Thread rule: main thread (the invitation flow and person icons). Ownership: held as
// std::shared_ptr; the member manager's registry of temporary ids shares it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.App/Data/PhoneNum.h"
#include "Platform/Async/Task.h"

namespace Platform {
class Texture;
}  // namespace Platform

namespace Kelvora::Client::Tables {
class DbMemberAddresses;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App::Data {

class DeviceContact final : public std::enable_shared_from_this<DeviceContact> {
 public:
  // No names, no phones, no e-mail addresses.
  DeviceContact() = default;
  // The contact the invitation panel makes when a search for an address finds no member: the
  // address, lower-cased, is the one entry of Emails.
  DeviceContact(std::string firstName, std::string lastName, std::string_view email);

  std::string FirstName;
  std::string LastName;
  std::vector<std::string> Emails;
  std::vector<PhoneNum> Phones;
  // A picture of the contact, when its creator has one.
  std::shared_ptr<Platform::Texture> Photo;

  // "{0} {1}" of the first and last name.
  [[nodiscard]] std::string Name() const;

  // The temporary member-role id: asked of the member manager's CreateTempID on the first read
  // (throws InvalidOperationException while no member manager exists), the same id afterwards.
  // The contact must be held by a std::shared_ptr.
  [[nodiscard]] std::int64_t TempMemberRoleID();
  // A contact has no postal address: completes at once with null.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbMemberAddresses>> GetAddress() const;
  // One line each, ending in "\n": "Name: {0}"; "Phone: {0}" for one phone or "Phones: [{0}]"
  // with the phones joined by ","; the same for e-mail addresses ("Email: " / "Emails: ").
  // Without phones or addresses their line is left out.
  [[nodiscard]] std::string ToString() const;

 private:
  std::int64_t tempMemberRoleID_ = -100;  // DbMemberRoleMaster::None until the first read (checked in the .cpp)
};

}  // namespace Kelvora::App::Data

/*
 * Builds a contact's display texts and gives it a temporary role id on demand. The id is cached in
 * the contact, with DbMemberRoleMaster::None meaning that none has been requested yet.
 */
#include "Kelvora.App/Data/DeviceContact.h"

#include <utility>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::Data {

// The header writes -100 as a literal because it doesn't include this table; a different None
// would make TempMemberRoleID() return -100 without asking for an id.
static_assert(Client::Tables::DbMemberRoleMaster::None == -100);

namespace {

// "<one>: <item>" for one item, "<many>: [<items>]" with the items joined by "," for more, nothing for none.
template <typename T, typename F>
void AppendLine(std::string& out, std::string_view one, std::string_view many, const std::vector<T>& items, F text) {
  if (items.empty()) return;
  if (items.size() == 1) {
    out += Platform::Format("{0}: {1}\n", one, text(items.front()));
    return;
  }
  std::string joined;
  for (const auto& item : items) {
    // Compares addresses, not values, so repeated items still get their comma: a, a gives "[a,a]".
    if (&item != &items.front()) joined += ',';
    joined += text(item);
  }
  out += Platform::Format("{0}: [{1}]\n", many, joined);
}

}  // namespace

DeviceContact::DeviceContact(std::string firstName, std::string lastName, std::string_view email)
    : FirstName(std::move(firstName)), LastName(std::move(lastName)), Emails{Utilities::ToLower(email)} {}

// The space stays when a name is empty: "Ana" without a last name gives "Ana " with a trailing
// space.
std::string DeviceContact::Name() const { return Platform::Format("{0} {1}", FirstName, LastName); }

std::string DeviceContact::ToString() const {
  std::string out = Platform::Format("Name: {0}\n", Name());
  AppendLine(out, "Phone", "Phones", Phones, [](const PhoneNum& phone) { return phone.ToString(); });
  AppendLine(out, "Email", "Emails", Emails, [](const std::string& email) { return email; });
  return out;
}

std::int64_t DeviceContact::TempMemberRoleID() {
  if (tempMemberRoleID_ == Client::Tables::DbMemberRoleMaster::None) {
    // shared_from_this() throws std::bad_weak_ptr if no shared_ptr owns the contact. When this
    // line throws, the field keeps None and the next call tries again.
    tempMemberRoleID_ = AppManager::Members()->CreateTempID(shared_from_this());
  }
  return tempMemberRoleID_;
}

Platform::Task<std::shared_ptr<Client::Tables::DbMemberAddresses>> DeviceContact::GetAddress() const {
  co_return nullptr;
}

}  // namespace Kelvora::App::Data

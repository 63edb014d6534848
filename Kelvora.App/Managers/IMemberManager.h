// IMemberManager: what the shell and the screens call of the member manager (sign-in, member caches, search, requests);
// the manager implements it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread rule: as each
// operation says.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Async/Task.h"

namespace Kelvora::Client::Tables {
class DbMemberData;
class DbMemberRoleMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

namespace Data {
class DeviceContact;
}  // namespace Data

class IMemberManager {
 public:
  virtual ~IMemberManager() = default;

  // Whether a member role is signed in (main thread).
  [[nodiscard]] virtual bool SignedIn() const = 0;
  // The signed-in member role. Throws InvalidOperationException "Attempted to access signed-in
  // member when no member is signed in." while nobody is.
  [[nodiscard]] virtual std::shared_ptr<Client::Tables::DbMemberRoleMaster> Current() const = 0;
  // The signed-in role's account; throws as Current does while nobody is signed in.
  [[nodiscard]] virtual std::shared_ptr<Client::Tables::DbMemberData> CurrentData() const = 0;
  // Whether the signed-in member works in administrator mode (any thread).
  [[nodiscard]] virtual bool AdminMode() const noexcept = 0;

  // Start-up's automatic sign-in of the remembered member: true when it opened a screen, false
  // when nobody was signed in (the start-up then shows Main). A failure passes on.
  [[nodiscard]] virtual Platform::Task<bool> AutoSignIn() = 0;

  // Temporary member-role ids of address-book contacts (any thread): CreateTempID registers the
  // contact under the first free member number from -2 down and answers that number times 100;
  // GetContactFromTempID answers the contact of a temporary id (null for every other id);
  // ClearTempIDs forgets them all, so numbering starts at -2 again.
  virtual std::int64_t CreateTempID(std::shared_ptr<Data::DeviceContact> contact) = 0;
  [[nodiscard]] virtual std::shared_ptr<Data::DeviceContact> GetContactFromTempID(std::int64_t memberRoleID) const = 0;
  virtual void ClearTempIDs() = 0;

 protected:
  IMemberManager() = default;
  IMemberManager(const IMemberManager&) = delete;
  IMemberManager& operator=(const IMemberManager&) = delete;
};

}  // namespace Kelvora::App

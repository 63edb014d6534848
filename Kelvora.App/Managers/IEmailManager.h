// IEmailManager: what the shell, the screens, the data types and the other managers call of the
// e-mail manager: the e-mail requests of the app and the mail-address operations. The manager
// implements it and AppManager holds it in its Emails slot. Tests plug a fake into the slot.
//
//   co_await AppManager::Emails()->SendErrorEmail(report);
//   co_await AppManager::Emails()->SendConnectionEmail(request, invitee, std::vector<std::string>{});
//   std::optional<Data::MailAddress> address;
//   if (AppManager::Emails()->TryParseAddress("Ann Lee <ann@example.org>", address)) { ... }
//
// Thread rule: the address operations are pure (any thread); sending from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/MailAddress.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client {
class IDbPendConnection;
}  // namespace Kelvora::Client
namespace Kelvora::Client::Tables {
class DbMemberRoleMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

namespace Data {
class MeetConnection;
}  // namespace Data

class IEmailManager {
 public:
  using RolePtr = std::shared_ptr<Client::Tables::DbMemberRoleMaster>;
  using ConnectionPtr = std::shared_ptr<Client::IDbPendConnection>;

  virtual ~IEmailManager() = default;

  // --- sending (each task completes when the service answered) ---
  // The error report to the support mailbox.
  [[nodiscard]] virtual Platform::Task<> SendErrorEmail(std::string message) = 0;
  // The temporary code of a password recovery to `email`, greeting `role`.
  [[nodiscard]] virtual Platform::Task<> SendPasswordRecovery(std::string email, std::string tempPassword,
                                                              RolePtr role) = 0;
  // The notice of a pending connection to toRole's address, with the copy addresses in order
  // (the list may be empty but must be given).
  [[nodiscard]] virtual Platform::Task<> SendConnectionEmail(ConnectionPtr connection, RolePtr toRole,
                                                             std::optional<std::vector<std::string>> ccAddresses) = 0;
  // The invitation of a receiver who is not yet an active member, carrying the plain temporary
  // code made for its account.
  [[nodiscard]] virtual Platform::Task<> SendInviteEmail(ConnectionPtr invite, RolePtr toRole,
                                                         std::string tempPassword) = 0;
  // The meeting proposal to toRole's address.
  [[nodiscard]] virtual Platform::Task<> SendMeetingEmail(std::shared_ptr<Data::MeetConnection> meeting,
                                                          RolePtr toRole) = 0;

  // --- addresses (never fail: malformed input answers false) ---
  // True only for a bare address that is already lower-case.
  [[nodiscard]] virtual bool IsValidAddress(const std::string& addressString) const = 0;
  // Reads one mailbox ("address", "Name <address>", "\"Name\" <address>", "first last address").
  // False when there is none; `address` may still hold what was parsed.
  virtual bool TryParseAddress(const std::string& addressString, std::optional<Data::MailAddress>& address) const = 0;
  // Splits the text at single spaces; the first word that could be an address becomes
  // `addressWord` (empty when none), the others joined by one space `otherWords`.
  virtual bool TryExtractAddress(const std::string& addressString, std::string& addressWord,
                                 std::string& otherWords) const = 0;

 protected:
  IEmailManager() = default;
  IEmailManager(const IEmailManager&) = delete;
  IEmailManager& operator=(const IEmailManager&) = delete;
};

}  // namespace Kelvora::App

// IEmailManager: what the shell and the screens call of the e-mail manager; the manager
// implements it and AppManager holds it in its Emails slot. Tests plug a fake into the slot.
//
//   co_await AppManager::Emails()->SendErrorEmail(report);
//   std::optional<Data::MailAddress> address;
//   if (AppManager::Emails()->TryParseAddress("Ann Lee <ann@example.org>", address)) { ... }
//
// Thread rule: the address operations are pure (any thread); sending from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Kelvora.App/Data/MailAddress.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client::Tables {
class DbMemberRoleMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

namespace Data {
class MeetConnection;
}  // namespace Data

class IEmailManager {
 public:
  virtual ~IEmailManager() = default;

  // Sends the error report to the support mailbox; completes when the service answered.
  [[nodiscard]] virtual Platform::Task<> SendErrorEmail(std::string message) = 0;
  // Sends the meeting proposal to toRole's address; completes when the service answered.
  [[nodiscard]] virtual Platform::Task<> SendMeetingEmail(
      std::shared_ptr<Data::MeetConnection> meeting, std::shared_ptr<Client::Tables::DbMemberRoleMaster> toRole) = 0;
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

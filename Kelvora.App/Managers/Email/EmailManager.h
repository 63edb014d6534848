// AppManager::EmailManager: the e-mail requests of the app and the mail-address operations. The
// app never sends mail itself: it asks the database service (the database manager's client,
// "sendemail") to send an e-mail of a kind to addresses, with named values that the service's
// template for that kind fills in.
//
//   auto emails = std::make_shared<AppManager::EmailManager>();     // what the factory answers
//   co_await emails->SendPasswordRecovery(address, code, role);
//   co_await emails->SendConnectionEmail(request, invitedRole, std::vector<std::string>{owner->Email().value()});
//   co_await emails->SendInviteEmail(suggestion, invitedRole, code);  // the plain code, never the column
//   co_await emails->SendMeetingEmail(meeting, meeting->ToRole());
//   emails->IsValidAddress("ana@example.org");                       // true: a bare address only
//
// Every e-mail about a pending connection carries the connection set: AltEmail (the sender's
// Email), ToName and FromName (short names), FromFullName, WhyConnect, Details, Reason (the
// reason's member name, "ArtsAndCulture"), Sphere (the main sphere's Name, "" when the
// connection has none) and Hashtags (the sub-spheres as text). The sender's role comes from the
// member manager; a role it cannot load fails with its KeyNotFoundException and nothing is sent.
// The main sphere's row comes from the sphere manager (AppManager::Spheres, which must hold it),
// read on the main thread like the sphere graph's every read, and Hashtags from
// Extensions::GetSubSphereHashtags.
//
// Addresses: every send refuses an empty receiver or copy address, and a receiver or copy
// address holding CR, LF, "," or ";" (a header line break or a second mailbox), with
// ArgumentException before any request. A failed request fails the task once; nothing is retried.
// Thread rule: no state; any thread. Awaits continue on worker threads, except the send of
// SendPasswordRecovery and the build of SendMeetingEmail, which continue in the caller's context;
// the reads of the sphere graph wait for the main thread (its queue, drained by the frame loop).
// Ownership: held by AppManager's Emails slot; reads the database, member and sphere services
// through their slots at each call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/MailAddress.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Core/EmailInfo.h"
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
}

class AppManager::EmailManager final : public IEmailManager {
 public:
  using DbMemberRoleMaster = Client::Tables::DbMemberRoleMaster;

  // Over the app's sphere manager: a connection with a main sphere or with sub-spheres fails with
  // its errors ("The sphere manager has not been created." without one, KeyNotFoundException for
  // a sphere the graph lacks) before anything is sent; one without spheres needs no sphere manager.
  EmailManager() = default;

  // --- sending (each task completes when the service answered) ---
  // PasswordReset to `email`: ToName (the role's short name), TempPass (the code).
  [[nodiscard]] Platform::Task<> SendPasswordRecovery(std::string email, std::string tempPassword,
                                                      RolePtr role) override;
  // Error to the support mailbox (Settings::SupportAddress): Details (the report).
  [[nodiscard]] Platform::Task<> SendErrorEmail(std::string message) override;
  // Connection to the role's Email with the copy addresses in order; the list may be empty but
  // must be given (none: ArgumentNullException "ccAddresses").
  [[nodiscard]] Platform::Task<> SendConnectionEmail(ConnectionPtr connection, RolePtr toRole,
                                                     std::optional<std::vector<std::string>> ccAddresses) override;
  // SugConnectionInvite for a suggestion (with OtherName, the other suggestee's full name), else
  // ReqConnectionInvite; TempPass is the plain temporary password the caller made for the
  // receiving account (the account keeps only its verifier).
  [[nodiscard]] Platform::Task<> SendInviteEmail(ConnectionPtr invite, RolePtr toRole,
                                                 std::string tempPassword) override;
  // Meeting: the connection set, Date (the long date, "D"), Time ("{0:t} {1}" with the zone's
  // abbreviation, else its name) and Location. A meeting without a date and time or without a
  // time zone fails with InvalidOperationException before anything is sent.
  [[nodiscard]] Platform::Task<> SendMeetingEmail(std::shared_ptr<Data::MeetConnection> meeting,
                                                  RolePtr toRole) override;

  // The request of `type` to toRole's Email with the connection set. Continues on worker threads
  // unless `stayInContext`.
  [[nodiscard]] Platform::Task<Core::EmailInfo> BuildConnectionEmail(Core::SendEmailType type, ConnectionPtr connection,
                                                                     RolePtr toRole, bool stayInContext = false) const;

  // --- addresses (never fail: malformed input answers false) ---
  // True only for a bare address: TryParseAddress succeeds and its address is the whole input
  // lower-cased (no display name, no brackets, no surrounding spaces).
  [[nodiscard]] bool IsValidAddress(const std::string& addressString) const override;
  // One mailbox, its address lower-cased: "ana@x.org", "Ana <ana@x.org>", "\"Ana B\" <Ana@X.org>",
  // and "Ana Berg ana@x.org" (the words besides the address become the display name). A text
  // with CR, LF, "," or ";" is refused.
  bool TryParseAddress(const std::string& addressString, std::optional<Data::MailAddress>& address) const override;
  bool TryExtractAddress(const std::string& addressString, std::string& addressWord,
                         std::string& otherWords) const override;
  // A text with an "@" that is neither its first nor (that first "@") its last character.
  [[nodiscard]] static bool CouldBeAddress(std::string_view str);

 private:
  [[nodiscard]] Platform::Task<> Send(Core::EmailInfo info, bool stayInContext = false) const;
};

}  // namespace Kelvora::App

/*
 * Turns a role, a pending connection or a report into an EmailInfo, a kind plus receivers and
 * named values, and hands it to the database client, which carries the request. The connection,
 * invitation and meeting sends share BuildConnectionEmail for the common values, then add their
 * own. Each send ends in Send, the one place that touches the client and the last check of the
 * addresses. The address functions stand apart from this: they build on each other, from
 * CouldBeAddress through TryExtractAddress and TryParseAddress to IsValidAddress, and use no
 * request or manager.
 */
#include "Kelvora.App/Managers/Email/EmailManager.h"

#include <string_view>
#include <utility>

#include "Kelvora.App/Data/MeetConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbTimeZoneMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App {
namespace {

using Core::EmailData;
using Core::EmailInfo;
using Core::SendEmailType;

// An empty text passes here, so callers test for emptiness themselves; paramName only labels the
// exception with the argument at fault.
void CheckAddress(const std::string& address, const char* paramName) {
  if (Platform::MailAddress::HasSeparator(address)) {
    throw Platform::ArgumentException("An e-mail address must not hold a line break, \",\" or \";\".", paramName);
  }
}

// A copy address is refused like the receiver's: empty, or holding a separator.
void CheckCopyAddress(const std::string& address) {
  if (address.empty()) throw Platform::ArgumentException("The e-mail has an empty copy address.", "ccAddresses");
  CheckAddress(address, "ccAddresses");
}

// Refuses what could reach the service as something other than the addresses meant.
void CheckAddresses(const EmailInfo& info) {
  // The list is tested before front(), which is undefined on an empty vector.
  if (info.toAddresses.empty() || info.toAddresses.front().empty()) {
    throw Platform::ArgumentException("The e-mail has no receiver address.", "toAddress");
  }
  for (const auto& to : info.toAddresses) CheckAddress(to, "toAddress");
  for (const auto& cc : info.ccAddresses) CheckCopyAddress(cc);
}

// Throws on a null role, which BuildConnectionEmail relies on when it later dereferences toRole. A
// role without an e-mail gives the empty string, which CheckAddresses then refuses.
const std::string& ReceiverOf(const AppManager::EmailManager::RolePtr& toRole) {
  if (!toRole) throw Platform::ArgumentNullException("toRole");
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  return toRole->Email() ? *toRole->Email() : none;
}

void Add(EmailInfo& info, EmailData key, std::string value) { info.data.emplace(key, std::move(value)); }

}  // namespace

// Checks the addresses even when BuildConnectionEmail already did, since copy addresses are added
// after the build and the other sends have no earlier check.
Platform::Task<> AppManager::EmailManager::Send(EmailInfo info, bool stayInContext) const {
  CheckAddresses(info);
  const auto client = AppManager::Database()->Client();
  if (!client) throw Platform::InvalidOperationException("The database manager has no client.");
  auto sending = client->SendEmail(std::move(info));
  if (stayInContext) {
    co_await std::move(sending);
  } else {
    co_await Platform::ReleaseContext(std::move(sending));
  }
}

Platform::Task<> AppManager::EmailManager::SendPasswordRecovery(std::string email, std::string tempPassword,
                                                                RolePtr role) {
  // Tested first because GetShortName takes the role by reference.
  if (!role) throw Platform::ArgumentNullException("role");
  EmailInfo info(SendEmailType::PasswordReset, std::move(email));
  Add(info, EmailData::ToName, Extensions::GetShortName(*role));
  Add(info, EmailData::TempPass, std::move(tempPassword));
  auto sending = Send(std::move(info), true);
  co_await std::move(sending);
}

// The receiver comes from the settings but gets the same check as the others: an empty
// SupportAddress fails with ArgumentException and the report is not sent.
Platform::Task<> AppManager::EmailManager::SendErrorEmail(std::string message) {
  EmailInfo info(SendEmailType::Error, Settings::SupportAddress());
  Add(info, EmailData::Details, std::move(message));
  auto sending = Send(std::move(info));
  co_await Platform::ReleaseContext(std::move(sending));
}

// Collects the values in order of cost: arguments and receiver first, then the sphere graph, then
// the sender's role and the hashtags, which are awaited. A caller may add values or copy addresses
// to the result before passing it to Send.
Platform::Task<EmailInfo> AppManager::EmailManager::BuildConnectionEmail(SendEmailType type, ConnectionPtr connection,
                                                                         RolePtr toRole, bool stayInContext) const {
  if (!connection) throw Platform::ArgumentNullException("connection");
  EmailInfo info(type, ReceiverOf(toRole));
  // Checked here as well as in Send, so that a bad receiver fails before the thread switch and the
  // loading of the sender.
  CheckAddresses(info);
  // The graph is asked before any request, so a main sphere it lacks fails with nothing sent;
  // it is the main thread's, so it is asked there (the callers may be on workers).
  co_await Extensions::OnMainThread{};
  // The name is copied into a string before the next await, so the sphere row is not needed once
  // the coroutine may have moved to a worker. Item is asked only for a real sphere; None leaves
  // the name empty.
  const auto mainSphere = Extensions::GetMainSphere(*connection);
  std::string sphereName;
  if (mainSphere != Client::Tables::DbSphereMaster::None)
    sphereName = AppManager::Spheres()->Item(mainSphere)->Name().value_or("");

  auto loadingSender = Extensions::GetSender(*connection);
  RolePtr sender;
  if (stayInContext) {
    sender = co_await std::move(loadingSender);
  } else {
    sender = co_await Platform::ReleaseContext(std::move(loadingSender));
  }
  Add(info, EmailData::AltEmail, sender->Email().value_or(""));
  Add(info, EmailData::ToName, Extensions::GetShortName(*toRole));
  Add(info, EmailData::FromName, Extensions::GetShortName(*sender));
  Add(info, EmailData::FromFullName, Extensions::GetFullName(*sender));
  Add(info, EmailData::WhyConnect, connection->WhyConnect().value_or(""));
  Add(info, EmailData::Details, connection->AdditionalDetails().value_or(""));
  // The cast to the enum makes ToString give the member's name instead of working on the stored
  // value.
  Add(info, EmailData::Reason,
      Platform::ToString(static_cast<Client::Tables::DbRelationReputationCategories::Keys>(connection->Reason())));
  Add(info, EmailData::Sphere, std::move(sphereName));
  auto loadingHashtags = Extensions::GetSubSphereHashtags(connection);
  std::string hashtags;
  if (stayInContext) {
    hashtags = co_await std::move(loadingHashtags);
  } else {
    hashtags = co_await Platform::ReleaseContext(std::move(loadingHashtags));
  }
  Add(info, EmailData::Hashtags, std::move(hashtags));
  co_return info;
}

Platform::Task<> AppManager::EmailManager::SendConnectionEmail(ConnectionPtr connection, RolePtr toRole,
                                                               std::optional<std::vector<std::string>> ccAddresses) {
  if (!ccAddresses) throw Platform::ArgumentNullException("ccAddresses");
  // Copy addresses are checked before the build, so one bad entry stops the send before any sender
  // is loaded.
  for (const auto& cc : *ccAddresses) CheckCopyAddress(cc);
  auto building = BuildConnectionEmail(SendEmailType::Connection, std::move(connection), std::move(toRole));
  auto info = co_await Platform::ReleaseContext(std::move(building));
  for (auto& cc : *ccAddresses) info.ccAddresses.push_back(std::move(cc));
  auto sending = Send(std::move(info));
  co_await Platform::ReleaseContext(std::move(sending));
}

// A null invite needs no test here: the cast gives null, the kind becomes ReqConnectionInvite, and
// the build then throws ArgumentNullException.
Platform::Task<> AppManager::EmailManager::SendInviteEmail(ConnectionPtr invite, RolePtr toRole,
                                                           std::string tempPassword) {
  // Cast before invite is moved away; suggestion shares ownership and keeps the row alive for the
  // other member's lookup below.
  const auto suggestion = std::dynamic_pointer_cast<Client::Tables::DbSuggestedConnectionsMaster>(invite);
  const auto type = suggestion ? SendEmailType::SugConnectionInvite : SendEmailType::ReqConnectionInvite;
  // toRole is copied, not moved, because its MemberRoleID is read after the build. The build has
  // refused a null role by then.
  auto building = BuildConnectionEmail(type, std::move(invite), toRole);
  auto info = co_await Platform::ReleaseContext(std::move(building));
  Add(info, EmailData::TempPass, std::move(tempPassword));
  if (suggestion) {
    const auto members = AppManager::Members();
    auto loadingOther = members->GetRole(Extensions::GetOtherMember(*suggestion, toRole->MemberRoleID()));
    const auto other = co_await Platform::ReleaseContext(std::move(loadingOther));
    Add(info, EmailData::OtherName, Extensions::GetFullName(*other));
  }
  auto sending = Send(std::move(info));
  co_await Platform::ReleaseContext(std::move(sending));
}

Platform::Task<> AppManager::EmailManager::SendMeetingEmail(std::shared_ptr<Data::MeetConnection> meeting,
                                                            RolePtr toRole) {
  if (!meeting) throw Platform::ArgumentNullException("meeting");
  if (!meeting->DateTime()) throw Platform::InvalidOperationException("The meeting has no date and time.");
  if (!meeting->TimeZone()) throw Platform::InvalidOperationException("The meeting has no time zone.");
  // Taken before the build, so the date and the time below come from one reading of the meeting.
  const auto when = meeting->DateTime()->ClockDateTime();
  // The meeting is passed as a copy of the pointer because its zone and location are read
  // afterwards, in the caller's context since the build stays there.
  auto building = BuildConnectionEmail(SendEmailType::Meeting, meeting, std::move(toRole), true);
  auto info = co_await std::move(building);
  Add(info, EmailData::Date, when.ToString("D"));
  Add(info, EmailData::Time, Platform::Format("{0:t} {1}", when, meeting->TimeZone()->AbbrOrName().value_or("")));
  Add(info, EmailData::Location, meeting->Location());
  auto sending = Send(std::move(info));
  co_await Platform::ReleaseContext(std::move(sending));
}

// Only the first "@" counts: "a@b" passes with index 1 of length 3, "a@" fails because index 1 is
// the last, and "a@b@" passes. An empty text stops at the npos test, before size() - 1 could wrap.
bool AppManager::EmailManager::CouldBeAddress(std::string_view str) {
  const auto at = str.find('@');
  return at != std::string_view::npos && at != 0 && at != str.size() - 1;
}

bool AppManager::EmailManager::TryExtractAddress(const std::string& addressString, std::string& addressWord,
                                                 std::string& otherWords) const {
  addressWord.clear();
  otherWords.clear();
  bool found = false;
  bool firstOther = true;
  std::size_t start = 0;
  while (true) {
    const auto space = addressString.find(' ', start);
    // For the last word space is npos, so the count is huge and substr cuts it at the end of the
    // text. After a trailing space start equals the size, which substr allows and answers with an
    // empty word.
    const auto word = std::string_view(addressString).substr(start, space - start);
    if (!found && CouldBeAddress(word)) {
      addressWord = word;
      found = true;
    } else {
      // A flag instead of otherWords.empty(), because a word can be empty: "Ana  Berg" with two
      // spaces splits into "Ana", "" and "Berg" and is joined again with both spaces.
      if (!firstOther) otherWords += ' ';
      otherWords += word;
      firstOther = false;
    }
    if (space == std::string::npos) break;
    start = space + 1;
  }
  return found;
}

// Go by the result alone: after false, address may be empty or still hold a partly handled value.
bool AppManager::EmailManager::TryParseAddress(const std::string& addressString,
                                               std::optional<Data::MailAddress>& address) const {
  address = Platform::MailAddress::TryParse(addressString);
  if (!address) return false;
  std::string word;
  std::string others;
  if (!TryExtractAddress(address->Address, word, others)) return false;
  // Other words in the address part mean a name written without brackets. The address word is
  // parsed again by itself and the rest becomes the display name; otherwise the name from the
  // first parse stays.
  if (!others.empty()) {
    address = Platform::MailAddress::TryParse(word);
    if (!address) return false;
    address->DisplayName = std::move(others);
  }
  address->Address = Utilities::ToLower(address->Address);
  return CouldBeAddress(address->Address);
}

bool AppManager::EmailManager::IsValidAddress(const std::string& addressString) const {
  std::optional<Data::MailAddress> address;
  return TryParseAddress(addressString, address) && address->Address == Utilities::ToLower(addressString);
}

}  // namespace Kelvora::App

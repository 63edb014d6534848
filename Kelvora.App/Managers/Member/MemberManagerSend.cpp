// The member manager's sending of connection requests and suggestions: contacts made members,
// the new row with its statuses, index rows and immediate acceptance, and the invitations.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemRequestedConnectionOut;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Data::ReceiverTypes;
using DbMemberData = AppManager::MemberManager::DbMemberData;
using DbMemberRoleMaster = AppManager::MemberManager::DbMemberRoleMaster;

namespace {

std::shared_ptr<IEmailManager> InviteMailer() { return AppManager::Emails(); }

// The contact's first address, which its invitation goes to; none, or one that is not a bare
// address, is refused before a member is made for it.
std::string InvitationAddress(const Data::DeviceContact& contact, std::int64_t memberRoleID) {
  // Only the first address counts: a contact whose first address is malformed is refused even if a
  // later one would do.
  std::string address = contact.Emails.empty() ? std::string() : contact.Emails.front();
  if (address.empty() || !InviteMailer()->IsValidAddress(address)) {
    // The argument named here is the parameter of Send, where the temporary id came in, not one of
    // this function's own.
    throw Platform::ArgumentException(
        Platform::Format("The contact {0} has no e-mail address an invitation can be sent to.", memberRoleID),
        "connection");
  }
  return address;
}

// A fresh temporary code that signs the account in: PasswordHash and TemporaryPassword both
// become its verifiers (setting the password ends a temporary one, so that goes first), which
// ends any earlier code. Answers the plain code, which only the invitation carries. Hashes twice
// (slow): runs on a worker.
Platform::Task<std::string> IssueCode(std::shared_ptr<DbMemberData> account) {
  // The lambda owns a share of the account, so the object outlives the caller while the worker
  // runs.
  return Platform::Run([account = std::move(account)] {
    auto code = AppManager::MemberManager::CreateTempPassword(*account);
    // Copied by value before the next line, since SetPassword clears the temporary password; the
    // copy is then written back, and both properties end up matching the one plain code.
    const auto verifier = account->TemporaryPassword();
    account->SetPassword(code);
    account->SetTemporaryPassword(verifier);
    return code;
  });
}

// Null and the empty string both count as having no temporary password.
bool HasTempPassword(const DbMemberData& account) {
  return account.TemporaryPassword() && !account.TemporaryPassword()->empty();
}

// Whether one of the role's pending outgoing requests goes to `otherID`.
Platform::Task<bool> HasRequested(std::shared_ptr<DbMemberRoleMaster> role, std::int64_t otherID) {
  // Reads the role's outgoing requests and compares receivers, so it must be given final
  // member-role ids: a contact's temporary id would not match a stored request.
  auto listing = Extensions::GetReqOut(*role);
  const auto requests = co_await Platform::ReleaseContext(std::move(listing));
  co_return std::any_of(requests.begin(), requests.end(),
                        [otherID](const auto& request) { return request->RequesteeMRID() == otherID; });
}

}  // namespace

// Runs InvitationAddress only for its exception and drops the address. An id that belongs to no
// contact passes unchecked, because an existing member needs no address here. Nothing is written,
// so Send can call it for each receiver before it changes anything.
void AppManager::MemberManager::CheckInvitable(std::int64_t memberRoleID) const {
  const auto contact = GetContactFromTempID(memberRoleID);
  if (contact) static_cast<void>(InvitationAddress(*contact, memberRoleID));
}

// Ends the temporary id once its contact is a stored member. The map is keyed by the member part
// of the id, not by the whole member-role id. An unknown id is ignored.
void AppManager::MemberManager::ForgetTempID(std::int64_t memberRoleID) {
  std::lock_guard lock(state_->tempIDsMutex);
  const auto found = state_->tempMemberIDs.find(DbMemberRoleMaster::GetMember(memberRoleID));
  if (found == state_->tempMemberIDs.end()) return;
  // Erased first, because the key comes from the entry that the next line destroys. Both maps
  // change under one lock, so no other holder of it sees one without the other.
  state_->unfinishedMembers.erase(found->second);
  state_->tempMemberIDs.erase(found);
}

// Answers a copy, which the caller can go on using across awaits after the lock is released.
std::optional<AppManager::MemberManager::UnfinishedMember> AppManager::MemberManager::FindUnfinished(
    const std::shared_ptr<Data::DeviceContact>& contact) const {
  std::lock_guard lock(state_->tempIDsMutex);
  const auto found = state_->unfinishedMembers.find(contact);
  if (found == state_->unfinishedMembers.end()) return std::nullopt;
  return found->second;
}

// Replaces an earlier entry for the same contact. The entry stays until ForgetTempID removes it
// after a successful insert.
void AppManager::MemberManager::RememberUnfinished(const std::shared_ptr<Data::DeviceContact>& contact,
                                                   const UnfinishedMember& member) {
  std::lock_guard lock(state_->tempIDsMutex);
  state_->unfinishedMembers.insert_or_assign(contact, member);
}

// Turns a receiver's id into a role. An id that is not temporary is loaded through GetRole and
// comes back with its role marked as succeeded and no code. A contact's temporary id leads to a
// new or completed account, and comes back with the role's value set but marked as failed, plus
// the plain code. Callers must therefore read role.value, and test role itself only to tell the
// two cases apart.
Platform::Task<AppManager::MemberManager::Receiver> AppManager::MemberManager::ConfirmAsMember(
    std::int64_t memberRoleID) {
  // Holds the manager until the coroutine ends, since members are used after the awaits.
  const auto self = shared_from_this();
  const auto contact = GetContactFromTempID(memberRoleID);
  if (!contact) {
    auto loading = GetRole(memberRoleID);
    Receiver found;
    found.role = co_await Platform::ReleaseContext(std::move(loading));
    co_return found;
  }

  const auto address = InvitationAddress(*contact, memberRoleID);
  // A member made for the contact by an earlier send that failed while writing it is completed
  // (only what it lacks is written), so that a retry makes no second account.
  auto member = FindUnfinished(contact);
  // The remembered account already has its e-mail, names and verifiers, and the code kept with it
  // still matches them. No new code is issued on this path, and the invitation carries the first
  // one.
  if (member) {
    auto inserting = InsertMember(client_, state_, member->account, {member->role});
    co_await Platform::ReleaseContext(std::move(inserting));
  } else {
    member.emplace();
    // Fills member->role as well as answering the account, so the role may be read only after this
    // call.
    member->account = CreateTempData(member->role, DbStatusMasterKeys::Pending);
    const auto& role = member->role;
    auto issuing = IssueCode(member->account);
    // Kept in the entry that is remembered below, because the account itself holds only verifiers
    // and the plain code could not be recovered from it on a retry.
    member->code = co_await Platform::ReleaseContext(std::move(issuing));
    auto settingEmail = Extensions::SetEmail(role, address);
    co_await Platform::ReleaseContext(std::move(settingEmail));
    role->SetFirstName(contact->FirstName);
    role->SetLastName(contact->LastName);
    // Only the first phone is taken over; a contact without phones simply gets no phone row.
    if (!contact->Phones.empty()) {
      auto addingPhone = role->MemberPhonesList()->Add(contact->Phones.front().CreateDbData());
      co_await Platform::ReleaseContext(std::move(addingPhone));
    }
    auto readingAddress = contact->GetAddress();
    const auto postal = co_await Platform::ReleaseContext(std::move(readingAddress));
    if (postal) {
      auto addingAddress = role->MemberAddressesList()->Add(postal);
      co_await Platform::ReleaseContext(std::move(addingAddress));
    }
    // Remembered when the account is fully filled in and before the insert starts. If the insert
    // throws, the next try finds this entry; if an earlier step throws, nothing is remembered and
    // the next try starts with a new account.
    RememberUnfinished(contact, *member);
    auto inserting = InsertTempMember();
    co_await Platform::ReleaseContext(std::move(inserting));
  }
  // Reached only after the insert succeeded. From here the temporary id no longer leads to the
  // contact, so the caller has to put the new member-role id into the connection.
  ForgetTempID(memberRoleID);

  Receiver made;
  made.role.value = std::move(member->role);  // failed: a contact just made a member
  made.code = std::move(member->code);
  co_return made;
}

// The part common to requests and suggestions: the date, the sender's own status and the status of
// the row as a whole. It must run before the row is inserted. The sender is answered because Send
// adds the outgoing index row to that role's list.
Platform::Task<std::shared_ptr<DbMemberRoleMaster>> AppManager::MemberManager::SendBase(
    std::shared_ptr<Client::IDbPendConnection> connection) {
  connection->SetDateSent(Platform::DateTime::Now());
  auto loading = Extensions::GetSender(*connection);
  auto sender = co_await Platform::ReleaseContext(std::move(loading));
  auto setting = Extensions::SetSenderStatus(connection, DbStatusMasterKeys::Sent, sender);
  co_await Platform::ReleaseContext(std::move(setting));
  connection->AsRow().SetStatus(DbStatusMasterKeys::Sent);
  co_return sender;
}

// Answers whether an invitation was mailed. A contact just made a member is mailed the code from
// ConfirmAsMember. An existing member that is Active gets no mail and the answer is false; any
// other existing member is mailed, with or without a code.
Platform::Task<bool> AppManager::MemberManager::SendInvite(Receiver toRole,
                                                           std::shared_ptr<Client::IDbPendConnection> invite) {
  const auto self = shared_from_this();
  const auto role = toRole.role.value;
  auto loading = Extensions::GetData(*role);
  const auto account = co_await Platform::ReleaseContext(std::move(loading));
  // Empty for a role that existed before; it stays empty unless a fresh code is issued below.
  std::string code = std::move(toRole.code);
  if (toRole.role) {
    if (account->Status() == DbStatusMasterKeys::Active) co_return false;
    // A Pending account still waiting on a code gets a fresh one (the old verifier cannot be
    // mailed); any other account keeps what it has and is invited without a code.
    if (account->Status() == DbStatusMasterKeys::Pending && HasTempPassword(*account)) {
      // A Pending member invited twice can sign in only with the code of the latest mail, as
      // issuing this one replaces the verifiers of the one before.
      auto issuing = IssueCode(account);
      code = co_await Platform::ReleaseContext(std::move(issuing));
    }
  }
  auto sending = InviteMailer()->SendInviteEmail(std::move(invite), role, std::move(code));
  co_await Platform::ReleaseContext(std::move(sending));
  co_return true;
}

// Makes the receiver a member if needed, fills in the row, inserts it, adds an index row on each
// side and mails last. Each step is awaited before the next, because the later ones use the ids
// and the key that the earlier ones settle.
Platform::Task<ReceiverTypes> AppManager::MemberManager::Send(
    std::shared_ptr<DbRequestedConnectionsMaster> connection) {
  if (!connection) throw Platform::ArgumentNullException("connection");
  const auto self = shared_from_this();
  CheckInvitable(connection->RequesteeMRID());

  auto confirming = ConfirmAsMember(connection->RequesteeMRID());
  auto requestee = co_await Platform::ReleaseContext(std::move(confirming));
  const auto requesteeRole = requestee.role.value;
  // Only a contact just made a member needs this: the connection still carries its temporary id,
  // which must not reach the stored row.
  if (!requestee.role) connection->SetRequesteeMRID(requesteeRole->MemberRoleID());
  auto settingRequestee = Extensions::SetRequesteeStatus(connection, DbStatusMasterKeys::Sent);
  co_await Platform::ReleaseContext(std::move(settingRequestee));
  auto sending = SendBase(connection);
  const auto sender = co_await Platform::ReleaseContext(std::move(sending));

  // Until here nothing of the row went out: the insert carries every value set above.
  auto inserting = client_->Insert(connection);
  co_await Platform::ReleaseContext(std::move(inserting));
  // Read after the insert has finished, so that the index rows refer to a row that exists. Both
  // carry this same key, one in the requestee's incoming list and one in the sender's outgoing
  // list.
  const auto key = connection->RowID();
  auto addingIn = requesteeRole->MemRequestedConnectionInList()->Add(
      DbMemRequestedConnectionIn::Create(key, DbStatusMasterKeys::Sent));
  co_await Platform::ReleaseContext(std::move(addingIn));
  auto addingOut =
      sender->MemRequestedConnectionOutList()->Add(DbMemRequestedConnectionOut::Create(key, DbStatusMasterKeys::Sent));
  co_await Platform::ReleaseContext(std::move(addingOut));

  // Mailed after all rows are written, so no invitation goes out for a request that failed to be
  // stored. An exception from the mail itself reaches the caller with the rows already in place.
  auto inviting = SendInvite(std::move(requestee), connection);
  const bool invited = co_await Platform::ReleaseContext(std::move(inviting));
  co_return invited ? ReceiverTypes::FirstInvited : ReceiverTypes::NoneInvited;
}

Platform::Task<ReceiverTypes> AppManager::MemberManager::Send(
    std::shared_ptr<DbSuggestedConnectionsMaster> connection) {
  if (!connection) throw Platform::ArgumentNullException("connection");
  const auto self = shared_from_this();
  // Both receivers are checked before either contact is made a member.
  CheckInvitable(connection->Suggestee1MRID());
  CheckInvitable(connection->Suggestee2MRID());

  auto confirming1 = ConfirmAsMember(connection->Suggestee1MRID());
  auto suggestee1 = co_await Platform::ReleaseContext(std::move(confirming1));
  // Set before suggestee 2 is handled. If that one fails, the connection already names the stored
  // member, and another Send with it finds suggestee 1 as an existing Pending member, who then
  // gets a fresh code when invited.
  if (!suggestee1.role) connection->SetSuggestee1MRID(suggestee1.role.value->MemberRoleID());
  auto confirming2 = ConfirmAsMember(connection->Suggestee2MRID());
  auto suggestee2 = co_await Platform::ReleaseContext(std::move(confirming2));
  if (!suggestee2.role) connection->SetSuggestee2MRID(suggestee2.role.value->MemberRoleID());
  const auto role1 = suggestee1.role.value;
  const auto role2 = suggestee2.role.value;

  auto setting1 = Extensions::SetSuggestee1Status(connection, DbStatusMasterKeys::Sent);
  co_await Platform::ReleaseContext(std::move(setting1));
  auto setting2 = Extensions::SetSuggestee2Status(connection, DbStatusMasterKeys::Sent);
  co_await Platform::ReleaseContext(std::move(setting2));
  auto sending = SendBase(connection);
  const auto suggester = co_await Platform::ReleaseContext(std::move(sending));

  // Both suggestees' statuses, the sender's status and the final ids are set by now, so the insert
  // includes them.
  auto inserting = client_->Insert(connection);
  co_await Platform::ReleaseContext(std::move(inserting));
  const auto key = connection->RowID();
  auto addingIn1 =
      role1->MemSuggestedConnectionInList()->Add(DbMemSuggestedConnectionIn::Create(key, DbStatusMasterKeys::Sent));
  co_await Platform::ReleaseContext(std::move(addingIn1));
  auto addingIn2 =
      role2->MemSuggestedConnectionInList()->Add(DbMemSuggestedConnectionIn::Create(key, DbStatusMasterKeys::Sent));
  co_await Platform::ReleaseContext(std::move(addingIn2));
  auto addingOut = suggester->MemSuggestedConnectionOutList()->Add(
      DbMemSuggestedConnectionOut::Create(key, DbStatusMasterKeys::Sent));
  co_await Platform::ReleaseContext(std::move(addingOut));

  // A suggestee who already asked the other for this connection accepts it now; suggestee 1
  // first, and at most one of them.
  const auto id1 = connection->Suggestee1MRID();
  // Both ids are read after the contacts became members. With suggestee 1 as 10 and suggestee 2 as
  // 20, a pending request from 10 to 20 makes 10 the accepter and the lists of 20 are not read;
  // failing that, a request from 20 to 10 makes 20 the accepter.
  const auto id2 = connection->Suggestee2MRID();
  auto asking1 = HasRequested(role1, id2);
  const bool asked1 = co_await Platform::ReleaseContext(std::move(asking1));
  std::int64_t accepter = DbMemberRoleMaster::None;
  if (asked1) {
    accepter = id1;
  } else {
    auto asking2 = HasRequested(role2, id1);
    const bool asked2 = co_await Platform::ReleaseContext(std::move(asking2));
    if (asked2) accepter = id2;
  }
  if (accepter != DbMemberRoleMaster::None) {
    // Done once the row and its three index rows exist, and before the invitations.
    auto accepting = Extensions::Accept(connection, accepter);
    static_cast<void>(co_await Platform::ReleaseContext(std::move(accepting)));
  }

  // The flags add up separately: with suggestee 1 already Active and suggestee 2 just made a
  // member, only SecondInvited is added.
  auto result = ReceiverTypes::NoneInvited;
  auto inviting1 = SendInvite(std::move(suggestee1), connection);
  const bool invited1 = co_await Platform::ReleaseContext(std::move(inviting1));
  if (invited1) result |= ReceiverTypes::FirstInvited;
  auto inviting2 = SendInvite(std::move(suggestee2), connection);
  const bool invited2 = co_await Platform::ReleaseContext(std::move(inviting2));
  if (invited2) result |= ReceiverTypes::SecondInvited;
  co_return result;
}

}  // namespace Kelvora::App

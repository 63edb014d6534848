// The Extensions operations on member rows and pending connections: names, member accounts,
// e-mail, search-result records, UI permissions, connection parties and their statuses.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App {

namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Platform::ReleaseContext;

// An absent text and an empty one count as the same, so the name rules below fall through to their
// next choice in both cases.
bool Filled(const std::optional<std::string>& text) { return text && !text->empty(); }

// The space is written even when a part is empty: "Ann" without a last name gives "Ann" followed
// by a space.
std::string FirstAndLast(std::string_view first, std::string_view last) {
  return Platform::Format("{0} {1}", first, last);
}

// An index row follows the status column only for a connection that was sent, and never for
// Sent itself: the sending creates the index rows with that status.
bool IndexRowFollows(const Client::DbRow& connection, DbStatusMasterKeys value) {
  // While the connection row is Inactive, a status change stays on that row alone. After sending,
  // Declined is carried on to the index row, but Sent is not.
  return connection.Status() != DbStatusMasterKeys::Inactive && value != DbStatusMasterKeys::Sent;
}

// The first active row of the party's index list keyed to the connection takes the value; a
// suggestee's row that had accepted and is now declined records that the other side cancelled.
template <typename TIndex>
Platform::Task<> SetIndexStatus(std::shared_ptr<Client::DbList<TIndex>> list, std::int64_t pendID,
                                DbStatusMasterKeys value, bool suggestee) {
  // Built outside the await: the filter is a capturing lambda.
  auto matching = list->GetActive([pendID](const TIndex& row) { return row.PendID() == pendID; });
  const auto rows = co_await ReleaseContext(std::move(matching));
  // Only active rows were asked for, so a party whose index row is already inactive, or was never
  // made, is left as it is.
  if (rows.empty()) co_return;
  const auto row = rows.front();
  const auto client = AppManager::Database()->Client();
  // Example: a suggestee accepted and waits, then the suggestion is declined. The index row closes
  // as AcceptedOtherCanceled, which keeps the fact that this party had agreed. The early return
  // keeps the plain Declined from being written over it.
  if (suggestee && row->Status() == DbStatusMasterKeys::AcceptedWaiting && value == DbStatusMasterKeys::Declined) {
    co_await ReleaseContext(
        Client::PermissionUtils::Deactivate(*client, row, DbStatusMasterKeys::AcceptedOtherCanceled));
    co_return;
  }
  // The row takes the exact value, while its children get only Active or Inactive, depending on
  // whether the value counts as an active status.
  const auto childStatus = Client::IsActiveStatus(value) ? DbStatusMasterKeys::Active : DbStatusMasterKeys::Inactive;
  co_await ReleaseContext(Client::PermissionUtils::SetStatus(*client, row, value, childStatus));
}

}  // namespace

// --- names ---

bool Extensions::HasOrgName(const DbMemberRoleMaster& role) {
  // Role index 0 does not use an organisation name, even if the column is filled. A true result
  // also guarantees that OrgName holds a value, and the callers dereference it on that ground.
  return role.GetRoleIndex() != 0 && Filled(role.OrgName());
}

// Takes the nickname, then the organisation name, then the first name. With none of them set the
// result is empty, not an error.
std::string Extensions::GetShortName(const DbMemberRoleMaster& role) {
  if (Filled(role.Nickname())) return *role.Nickname();
  if (HasOrgName(role)) return *role.OrgName();
  return role.FirstName().value_or("");
}

// Unlike the short name, this one ignores the nickname.
std::string Extensions::GetFullName(const DbMemberRoleMaster& role) {
  if (HasOrgName(role)) return *role.OrgName();
  return FirstAndLast(role.FirstName().value_or(""), role.LastName().value_or(""));
}

// Applies the same rule as the overload for a role row, so a member reads the same in search
// results as elsewhere. Keep the two in step.
std::string Extensions::GetFullName(const Client::DbRowColumns& results) {
  // A missing column, a null and a value that is not text all become an empty string, so the
  // record need not carry every name column.
  const auto text = [&results](const Client::ColumnInfo& column) {
    const auto* value = results[column];
    return value && value->is_string() ? value->get<std::string>() : std::string();
  };
  const auto id = results.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn());
  if (auto orgName = text(DbMemberRoleMaster::OrgNameColumn());
      DbMemberRoleMaster::GetRoleIndex(id) != 0 && !orgName.empty())
    return orgName;
  return FirstAndLast(text(DbMemberRoleMaster::FirstNameColumn()), text(DbMemberRoleMaster::LastNameColumn()));
}

// The line break is written even without a role name, so the text then ends with an empty second
// line.
std::string Extensions::GetNameAndRole(const DbMemberRoleMaster& role) {
  return Platform::Format("{0}\r\n{1}", GetFullName(role), role.RoleName().value_or(""));
}

// --- member accounts ---

Platform::Task<std::shared_ptr<Client::Tables::DbMemberData>> Extensions::GetData(const DbMemberRoleMaster& role) {
  // Returns the manager's task without being a coroutine itself, so the role is read here and not
  // when the caller awaits.
  return AppManager::Members()->GetData(role.GetMember());
}

std::shared_ptr<DbMembershipTypes> Extensions::GetMembership(const Client::Tables::DbMemberData& data) {
  return AppManager::Members()->GetMembership(data.MembershipType());
}

Platform::Task<std::vector<std::shared_ptr<DbMemberRoleMaster>>> Extensions::GetRoles(
    std::shared_ptr<Client::Tables::DbMemberData> data) {
  return AppManager::Members()->GetRoles(std::move(data));
}

// The address is kept in two places, the role row and the member's list of e-mail rows, and both
// must get the same lower-case text.
Platform::Task<> Extensions::SetEmail(std::shared_ptr<DbMemberRoleMaster> role, std::string value) {
  if (!role) throw Platform::ArgumentNullException("role");
  // The invariant lower-casing: the stored address must not depend on the device's language.
  const auto lower = Utilities::ToLower(value);
  // Set before the first await, so the role shows the new address while the e-mail rows are still
  // loading.
  role->SetEmail(lower);
  const auto emails = role->MemberEmailsList();
  const auto active = co_await ReleaseContext(emails->TypedGetActive());
  // Only the first active row is changed, and any further active rows keep their address.
  if (!active.empty()) {
    active.front()->SetEmail(lower);
    co_return;
  }
  // With no active e-mail row yet, one is created as Active, so the next call finds it and updates
  // it instead of adding another.
  auto row = Client::DbRow::Create<Client::Tables::DbMemberEmails>(DbStatusMasterKeys::Active);
  row->SetEmail(lower);
  co_await ReleaseContext(emails->Add(std::move(row)));
}

// Builds a record in the shape of a search result from a loaded role, so code written for search
// results can take it. Filter needs the role and permissions IDs, its test-account check the
// e-mail, and GetFullName the name columns.
Platform::Task<Client::DbRowColumns> Extensions::CreateDbRowColumns(std::shared_ptr<DbMemberRoleMaster> role) {
  if (!role) throw Platform::ArgumentNullException("role");
  Client::DbRowColumns record;
  record.Add(DbMemberRoleMaster::MemberRoleIDColumn(), role->MemberRoleID());
  record.Add(DbMemberRoleMaster::FirstNameColumn(), role->FirstName());
  record.Add(DbMemberRoleMaster::LastNameColumn(), role->LastName());
  record.Add(DbMemberRoleMaster::OrgNameColumn(), role->OrgName());
  record.Add(DbMemberRoleMaster::RoleNameColumn(), role->RoleName());
  record.Add(DbMemberRoleMaster::TagLineColumn(), role->TagLine());
  record.Add(DbMemberRoleMaster::EmailColumn(), role->Email());
  const auto photoID = role->MemberPhotoID();
  record.Add(DbMemberRoleMaster::MemberPhotoIDColumn(), photoID);
  record.Add(DbMemberRoleMaster::PermissionsIDColumn(), role->PermissionsID());
  // Without a photo nothing is loaded, and the album and number columns are left out of the
  // record.
  if (photoID) {
    // Any status, as the member search joins the photo row: the card is the one it would answer.
    const auto photo = co_await ReleaseContext(role->MemberPhotosList()->Get(*photoID, false));
    record.Add(Client::Tables::DbMemberPhotos::PhotoAlbumColumn(), photo->PhotoAlbum());
    record.Add(Client::Tables::DbMemberPhotos::NumColumn(), photo->Num());
  }
  co_return record;
}

// --- permissions ---

Platform::Task<Client::PermissionsFlags> Extensions::GetPermissions(
    std::shared_ptr<Client::IPermissioned> permissioned) {
  // The rights are those of the current member, whoever owns the item.
  auto viewer = AppManager::Members()->Current();
  const auto client = AppManager::Database()->Client();
  co_return co_await ReleaseContext(
      Client::PermissionUtils::GetPermissions(*client, std::move(permissioned), std::move(viewer)));
}

// Applies one set of rights to all the elements and returns it, so the caller need not ask again.
// If the lookup throws, no element has been touched.
Platform::Task<Client::PermissionsFlags> Extensions::SetUIPermissions(
    std::shared_ptr<Client::IPermissioned> permissioned, std::vector<std::shared_ptr<UI::IPermissionedUI>> elements) {
  // Awaited in the caller's context, so the widgets change on the main thread.
  const auto flags = co_await GetPermissions(std::move(permissioned));
  for (const auto& element : elements) {
    // Null entries are skipped, so a caller can pass optional widgets without sorting them out
    // first.
    if (element) element->SetPermissions(flags);
  }
  co_return flags;
}

// --- connection parties ---

Platform::Task<Extensions::RequestList> Extensions::GetReqIn(const DbMemberRoleMaster& role) {
  // The role's index list only points to the requests, and the manager turns it into the request
  // rows. "In" means the role is the one asked, "Out" the one asking.
  return AppManager::Members()->GetReq(role.MemRequestedConnectionInList());
}
Platform::Task<Extensions::RequestList> Extensions::GetReqOut(const DbMemberRoleMaster& role) {
  return AppManager::Members()->GetReq(role.MemRequestedConnectionOutList());
}
// "In" holds suggestions in which the role is one of the two suggestees, "Out" those it made as
// the suggester.
Platform::Task<Extensions::SuggestionList> Extensions::GetSugIn(const DbMemberRoleMaster& role) {
  return AppManager::Members()->GetSug(role.MemSuggestedConnectionInList());
}
Platform::Task<Extensions::SuggestionList> Extensions::GetSugOut(const DbMemberRoleMaster& role) {
  return AppManager::Members()->GetSug(role.MemSuggestedConnectionOutList());
}

// Works for requests and suggestions alike, since both name their sender through the shared
// interface.
Platform::Task<std::shared_ptr<DbMemberRoleMaster>> Extensions::GetSender(const Client::IDbPendConnection& connection) {
  return AppManager::Members()->GetRole(connection.SenderID());
}
Platform::Task<std::shared_ptr<DbMemberRoleMaster>> Extensions::GetSuggestee1(
    const DbSuggestedConnectionsMaster& suggestion) {
  return AppManager::Members()->GetRole(suggestion.Suggestee1MRID());
}
Platform::Task<std::shared_ptr<DbMemberRoleMaster>> Extensions::GetSuggestee2(
    const DbSuggestedConnectionsMaster& suggestion) {
  return AppManager::Members()->GetRole(suggestion.Suggestee2MRID());
}

// With suggestees 5 and 9, asking for 5 gives 9 and asking for 9 gives 5. Any other ID gives None,
// and that includes the suggester, who is not a side of the proposed connection.
std::int64_t Extensions::GetOtherMember(const DbSuggestedConnectionsMaster& suggestion, std::int64_t memberRoleID) {
  if (memberRoleID == suggestion.Suggestee1MRID()) return suggestion.Suggestee2MRID();
  if (memberRoleID == suggestion.Suggestee2MRID()) return suggestion.Suggestee1MRID();
  return DbMemberRoleMaster::None;
}

// Counts the suggester as well as both suggestees, so a true result does not mean that
// GetOtherMember finds a counterpart.
bool Extensions::Contains(const DbSuggestedConnectionsMaster& suggestion, std::int64_t memberRoleID) {
  return memberRoleID == suggestion.SuggesterMRID() || memberRoleID == suggestion.Suggestee1MRID() ||
         memberRoleID == suggestion.Suggestee2MRID();
}

// The first matching rule decides, so the order matters: parent and child ties, then groups, then
// organisations, and last the member's own side.
Data::ConnectionType Extensions::GetConnectionType(const Client::Tables::DbMemberConnections& connection) {
  using Data::ConnectionType;
  // The condition tests whether a value is present, not whether it is true. True means to a child,
  // false to a parent, and only an unset value goes on to the membership rules.
  if (const auto toChild = connection.IsToChild())
    return *toChild ? ConnectionType::AnyToChild : ConnectionType::AnyToParent;
  // Comes before the organisation test, so a connection to a group is reported as such even if its
  // membership type also counts as an organisation.
  if (connection.ToMembershipType() == static_cast<std::int32_t>(DbMembershipTypes::Keys::Group))
    return ConnectionType::AnyToGroup;
  const auto members = AppManager::Members();
  if (members->GetMembership(connection.ToMembershipType())->IsOrg()) return ConnectionType::AnyToOrg;
  // The signed-in member's own membership, not the connection owner's.
  if (GetMembership(*members->CurrentData())->IsOrg()) return ConnectionType::OrgToMember;
  return ConnectionType::MemberToMember;
}

// --- descriptions ---

Extensions::DbPendDescriptions::DbPendDescriptions(std::shared_ptr<Client::IDbPendConnection> connection)
    : connection_(std::move(connection)) {
  // The check is on the field because the parameter has already been moved from. It also covers
  // GetDescriptions, and the other methods rely on it when they use the connection without a test.
  if (!connection_) throw Platform::ArgumentNullException("connection");
}
// The adapter keeps no text of its own: reads and writes go straight to the connection, so an edit
// made through it is at once visible to other holders of the row.
const std::optional<std::string>& Extensions::DbPendDescriptions::ShortDesc() const {
  return connection_->WhyConnect();
}
void Extensions::DbPendDescriptions::SetShortDesc(std::optional<std::string> value) {
  connection_->SetWhyConnect(std::move(value));
}
const std::optional<std::string>& Extensions::DbPendDescriptions::LongDesc() const {
  return connection_->AdditionalDetails();
}
void Extensions::DbPendDescriptions::SetLongDesc(std::optional<std::string> value) {
  connection_->SetAdditionalDetails(std::move(value));
}
// Requests and suggestions share the same limits, because the settings are read without regard to
// the kind of connection.
Data::DescLimits Extensions::DbPendDescriptions::Limits() const { return Settings::PendConnectionLimits(); }

std::shared_ptr<Data::IDescribedValidated> Extensions::GetDescriptions(
    std::shared_ptr<Client::IDbPendConnection> connection) {
  return std::make_shared<DbPendDescriptions>(std::move(connection));
}

// --- party statuses ---

Platform::Task<> Extensions::SetSenderStatus(std::shared_ptr<Client::IDbPendConnection> connection,
                                             DbStatusMasterKeys value, std::shared_ptr<DbMemberRoleMaster> sender) {
  if (!connection) throw Platform::ArgumentNullException("connection");
  // The sender's status on the connection is set in every case. The steps below only bring the
  // sender's index row in line with it.
  connection->SetSenderStatus(value);
  if (!IndexRowFollows(connection->AsRow(), value)) co_return;
  // Requests and suggestions have separate index lists, so the concrete type is settled before a
  // sender is looked up.
  const bool request = dynamic_cast<const DbRequestedConnectionsMaster*>(connection.get()) != nullptr;
  if (!request && dynamic_cast<const DbSuggestedConnectionsMaster*>(connection.get()) == nullptr)
    throw Platform::ArgumentException("Unknown connection type.", "connection");
  // A caller that already holds the sender can pass it and save the lookup. It must be the
  // connection's real sender, as it is not compared with SenderID.
  if (!sender) sender = co_await ReleaseContext(GetSender(*connection));
  if (request) {
    // The last argument is false because the rule for a suggestee who had accepted does not apply
    // to a sender.
    co_await SetIndexStatus(sender->MemRequestedConnectionOutList(), connection->RowID(), value, false);
  } else {
    co_await SetIndexStatus(sender->MemSuggestedConnectionOutList(), connection->RowID(), value, false);
  }
}

// Sets the request's own column first, then the index row in the requestee's incoming list, where
// GetReqIn starts from.
Platform::Task<> Extensions::SetRequesteeStatus(std::shared_ptr<DbRequestedConnectionsMaster> request,
                                                DbStatusMasterKeys value) {
  if (!request) throw Platform::ArgumentNullException("request");
  request->SetRequesteeStatus(value);
  if (!IndexRowFollows(*request, value)) co_return;
  const auto requestee = co_await ReleaseContext(AppManager::Members()->TryGetRole(request->RequesteeMRID()));
  // If the lookup yields no role, the status stays on the request alone and the call ends without
  // an error.
  if (!requestee) co_return;
  co_await SetIndexStatus(requestee.value->MemRequestedConnectionInList(), request->RowID(), value, false);
}

Platform::Task<> Extensions::SetSuggestee1Status(std::shared_ptr<DbSuggestedConnectionsMaster> suggestion,
                                                 DbStatusMasterKeys value) {
  if (!suggestion) throw Platform::ArgumentNullException("suggestion");
  suggestion->SetSuggestee1Status(value);
  // Read into a local before the call, because the order in which arguments are evaluated is not
  // fixed and the suggestion is moved in the same call.
  const auto suggestee = suggestion->Suggestee1MRID();
  co_await SetSuggesteeMemConnStatus(std::move(suggestion), suggestee, value);
}

// The counterpart for the second suggestee. Each side has its own column and its own index row, so
// one party's answer leaves the other's untouched.
Platform::Task<> Extensions::SetSuggestee2Status(std::shared_ptr<DbSuggestedConnectionsMaster> suggestion,
                                                 DbStatusMasterKeys value) {
  if (!suggestion) throw Platform::ArgumentNullException("suggestion");
  suggestion->SetSuggestee2Status(value);
  const auto suggestee = suggestion->Suggestee2MRID();
  co_await SetSuggesteeMemConnStatus(std::move(suggestion), suggestee, value);
}

// Updates only the index row, so the caller must already have set the suggestee's column. The side
// is told apart by the ID alone, which lets both setters share this step.
Platform::Task<> Extensions::SetSuggesteeMemConnStatus(std::shared_ptr<Client::DbRow> connection,
                                                       std::int64_t suggesteeID, DbStatusMasterKeys value) {
  if (!connection) throw Platform::ArgumentNullException("connection");
  if (!IndexRowFollows(*connection, value)) co_return;
  const auto suggestee = co_await ReleaseContext(AppManager::Members()->TryGetRole(suggesteeID));
  // A suggestee whose role is not found has no list to update, so nothing more is done.
  if (!suggestee) co_return;
  // Passing true turns on the rule for a suggestee who had accepted: after AcceptedWaiting, a
  // Declined leaves Declined in the suggestion's column but AcceptedOtherCanceled in the index
  // row.
  co_await SetIndexStatus(suggestee.value->MemSuggestedConnectionInList(), connection->PKey(), value, true);
}

}  // namespace Kelvora::App

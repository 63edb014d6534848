// Extensions: operations shared by the managers, widgets and screens: typed reading of a
// screen's positional arguments, asynchronous projections, a frame-friendly loop, and small
// list, date, text and picture helpers.
//
//   auto project = Extensions::Extract<std::shared_ptr<DbProjectMaster>>(args);      // item 0
//   std::int64_t roleID = 0;
//   if (Extensions::TryExtract(args, roleID, 1)) { ... }
//   auto names = co_await Extensions::Select(rows, [](const auto& row) { return LoadName(row); });
//   co_await Extensions::DelayedForEach(items, screenObject, [&](const Item& item) { AddRow(item); });
//
// Thread rule: Extract, TryExtract, GetRange, ToMinute, ToShortDateString and IndexOf are pure
// (any thread), and so are the name operations; DelayedForEach, CreateSprite, Scale and
// SetUIPermissions are main-thread only; the tasks of Select and SelectMany run concurrently; the
// member, photo and connection operations continue on worker threads after their first wait.
#pragma once

#include <algorithm>
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Data/ConnectionStatus.h"
#include "Kelvora.App/Data/ConnectionType.h"
#include "Kelvora.App/Data/IDescribedValidated.h"
#include "Kelvora.App/Data/PhotoType.h"
#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Media/Texture.h"

namespace Kelvora::Client {
template <typename>
class RegistrableList;
class DbRow;
class DbRowColumns;
class IDbPendConnection;
class IDbSphereAssociated;
class IPermissioned;
}  // namespace Kelvora::Client

namespace Kelvora::Client::Tables {
class DbHashtagMaster;
class DbMemberConnections;
class DbMemberData;
class DbMemberPhotos;
class DbMemberRoleMaster;
class DbMemberSpheres;
class DbMembershipTypes;
class DbMemberProjects;
class DbMemberTasks;
class DbProjectActivity;
class DbProjectDeliverables;
class DbProjectMaster;
class DbProjectMembers;
class DbProjectTasks;
class DbRequestedConnectionsMaster;
class DbSphereMaster;
class DbSuggestedConnectionsMaster;
}  // namespace Kelvora::Client::Tables

namespace Platform {
class GameObject;
class Image;
class Sprite;
}  // namespace Platform

namespace Kelvora::App {

namespace UI {
class IPermissionedUI;
}  // namespace UI

namespace Data {
class ConnectionStatusData;
class ResultWithConnection;
}  // namespace Data

namespace internal {
template <typename>
struct TaskValue;
template <typename T>
struct TaskValue<Platform::Task<T>> {
  using type = T;
};
// The value type of the task that F answers for a TSource.
template <typename F, typename TSource>
using SelectedValue = typename TaskValue<std::invoke_result_t<F&, const TSource&>>::type;
}  // namespace internal

class Extensions final {
 public:
  Extensions() = delete;

  enum class ExtractCode : std::int32_t { Success = 0, WrongType = 1, OutOfRange = 2 };
  PLATFORM_NESTED_ENUM_NAMES(ExtractCode, Success, WrongType, OutOfRange)

  // --- positional arguments ---
  // Reads item `index` as a T; `value` is the default of T unless the answer is Success.
  // A missing list throws ArgumentNullException("data"); a negative index the list's
  // ArgumentOutOfRangeException.
  template <typename T>
  static ExtractCode ExtractWithCode(const Data::Args& data, T& value, int index = 0) {
    if (data.IsMissing()) throw Platform::ArgumentNullException("data");
    value = T{};
    if (index >= data.Count()) return ExtractCode::OutOfRange;
    return data[index].TryGet(value) ? ExtractCode::Success : ExtractCode::WrongType;
  }
  // The item, or InvalidCastException "Data type: {0}, expected {1}" / IndexOutOfRangeException
  // "There was no data at the given index in the collection.".
  template <typename T>
  [[nodiscard]] static T Extract(const Data::Args& data, int index = 0) {
    T value{};
    switch (ExtractWithCode(data, value, index)) {
      case ExtractCode::Success:
        return value;
      case ExtractCode::WrongType:
        throw Platform::InvalidCastException(
            Platform::Format("Data type: {0}, expected {1}", data[index].TypeName(), Data::Arg::NameOf<T>()));
      case ExtractCode::OutOfRange:
        break;
    }
    throw Platform::IndexOutOfRangeException("There was no data at the given index in the collection.");
  }
  template <typename T>
  static bool TryExtract(const Data::Args& data, T& value, int index = 0) {
    return ExtractWithCode(data, value, index) == ExtractCode::Success;
  }

  // --- asynchronous projections ---
  // Calls `selector` on every item in order (so every task starts before any is awaited) and
  // completes with their results in source order, or fails once all have ended.
  template <typename TSource, typename F>
  [[nodiscard]] static auto Select(const std::vector<TSource>& source, F selector) {
    using TResult = internal::SelectedValue<F, TSource>;
    std::vector<Platform::Task<TResult>> tasks;
    tasks.reserve(source.size());
    for (const auto& item : source) tasks.push_back(selector(item));
    return Platform::WhenAll(std::move(tasks));
  }
  // The same over the items a task gives (continuing on a worker thread).
  template <typename TSource, typename F>
  [[nodiscard]] static auto Select(Platform::Task<std::vector<TSource>> source, F selector)
      -> Platform::Task<std::vector<internal::SelectedValue<F, TSource>>> {
    auto items = co_await Platform::ReleaseContext(std::move(source));
    co_return co_await Platform::ReleaseContext(Select(items, std::move(selector)));
  }
  // Select, then the result lists joined in source order.
  template <typename TSource, typename F>
  [[nodiscard]] static auto SelectMany(Platform::Task<std::vector<TSource>> source, F selector)
      -> Platform::Task<internal::SelectedValue<F, TSource>> {
    auto lists = co_await Platform::ReleaseContext(Select(std::move(source), std::move(selector)));
    internal::SelectedValue<F, TSource> joined;
    for (auto& list : lists)
      for (auto& item : list) joined.push_back(std::move(item));
    co_return joined;
  }

  // Calls `action` on each item in order on the main thread, pausing (as long as the last frame
  // took) whenever the work since the last pause took that long, so the engine can draw in
  // between. Ends early, successfully, once `dependency` is destroyed (or its destroy requested);
  // a throwing action fails it.
  template <typename T, typename F>
  [[nodiscard]] static Platform::Task<> DelayedForEach(const std::vector<T>& source,
                                                       const std::shared_ptr<Platform::GameObject>& dependency,
                                                       F action) {
    auto items = std::make_shared<std::vector<T>>(source);
    auto step = [items, action = std::move(action), next = std::size_t{0}]() mutable {
      if (next >= items->size()) return false;
      action((*items)[next++]);
      return true;
    };
    return DelayedLoop(items->size(), dependency, std::move(step));
  }

  // --- names (pure reads of the row) ---
  // A role other than the member's first (index 0) with a non-empty OrgName.
  [[nodiscard]] static bool HasOrgName(const Client::Tables::DbMemberRoleMaster& role);
  // The Nickname when not empty; else the organisation name when HasOrgName; else FirstName.
  [[nodiscard]] static std::string GetShortName(const Client::Tables::DbMemberRoleMaster& role);
  // The organisation name when HasOrgName; else "{0} {1}" of first and last name (a missing
  // part leaves its place empty, the blank stays).
  [[nodiscard]] static std::string GetFullName(const Client::Tables::DbMemberRoleMaster& role);
  // The same rule over a search-result record's MemberRoleID, OrgName, FirstName and LastName
  // columns (a missing or null name column counts as empty).
  [[nodiscard]] static std::string GetFullName(const Client::DbRowColumns& results);
  // "{0}\r\n{1}": the full name and the RoleName.
  [[nodiscard]] static std::string GetNameAndRole(const Client::Tables::DbMemberRoleMaster& role);

  // --- spheres and hashtags ---
  // A row's SphereList holds its main sphere at position 0 (DbSphereMaster::None, -1: none) and
  // its sub-spheres after it. The list operations are synchronous and send what changed at once
  // (registered rows); the others continue on worker threads after their first wait.
  //
  //   Extensions::SetMainSphere(*project, 7);          // [] -> [7]; [3, 4, 5] -> [7, 4, 5]
  //   Extensions::SetSubSpheres(*project, 8, 9);       // [7, 4, 5] -> [7, 8, 9]; [] -> [-1, 8, 9]
  //   auto tags = co_await Extensions::GetSubSphereHashtags(project);   // "#gardening, Music"
  //   co_await Extensions::SelectSphere(role, 7, {connectionRoleID});

  // Element 0 of the row's SphereList, or DbSphereMaster::None (-1) when the list is empty.
  [[nodiscard]] static std::int64_t GetMainSphere(const Client::IDbSphereAssociated& row);
  // None (-1) clears the whole list, sub-spheres too; otherwise element 0 becomes the id (it is
  // appended to an empty list).
  static void SetMainSphere(Client::IDbSphereAssociated& row, std::int64_t sphereID);
  // The list becomes element 0 (None when the list was empty) followed by the ids in order, in
  // one list change; an unchanged content changes and sends nothing.
  static void SetSubSpheres(Client::IDbSphereAssociated& row, const std::vector<std::int64_t>& subSphereList);
  template <typename... Ids>
  requires(std::convertible_to<Ids, std::int64_t>&&...) static void SetSubSpheres(Client::IDbSphereAssociated& row,
                                                                                  Ids... subSphereIDs) {
    SetSubSpheres(row, std::vector<std::int64_t>{static_cast<std::int64_t>(subSphereIDs)...});
  }
  // The hashtag-or-name texts of the sub-spheres (positions 1 on), fetched one after another in
  // list order and joined with ", "; "" for fewer than two elements. The sub-spheres are looked
  // up in the sphere manager on the main thread (at once there, else through its queue, which
  // the frame loop drains); one it does not hold fails with its KeyNotFoundException.
  [[nodiscard]] static Platform::Task<std::string> GetSubSphereHashtags(
      std::shared_ptr<Client::IDbSphereAssociated> row);
  // The active hashtag row the sphere's Hashtag names (the client's cache first), or null when
  // it names none. A key the service lacks fails with the client's KeyNotFoundException, an
  // inactive row the cache holds as CheckActive does.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbHashtagMaster>> GetDbHashtag(
      std::shared_ptr<Client::Tables::DbSphereMaster> sphere);
  // The Name of GetDbHashtag, or none without a hashtag row.
  [[nodiscard]] static Platform::Task<std::optional<std::string>> GetHashtag(
      std::shared_ptr<Client::Tables::DbSphereMaster> sphere);
  // GetHashtag, or the sphere's Name when it gives none.
  [[nodiscard]] static Platform::Task<std::string> GetHashtagOrName(
      std::shared_ptr<Client::Tables::DbSphereMaster> sphere);
  // The role's sphere row for that sphere id, whatever its status (the role's sphere list is
  // loaded whole first); a failure without a row when it has none.
  [[nodiscard]] static Platform::Task<Data::TryResult<std::shared_ptr<Client::Tables::DbMemberSpheres>>> TryGetSphere(
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> role, std::int64_t sphereID);
  // Joins the role to the sphere: its row for the sphere is activated again (cascading to its
  // lists) or a new active row is made; each id not yet in its ConnectionMRIDList is appended
  // (once); a new row is then added to the role's list and the insert awaited. None (-1) does
  // nothing. A failed server call fails the task; appends already made stay.
  [[nodiscard]] static Platform::Task<> SelectSphere(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                     std::int64_t sphereID,
                                                     std::vector<std::int64_t> addMemberRoleIDs = {});

  // --- member accounts (through the member manager; continue on workers) ---
  // The account of the role's member (the id divided by 100).
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbMemberData>> GetData(
      const Client::Tables::DbMemberRoleMaster& role);
  // The membership type row of the account's MembershipType.
  [[nodiscard]] static std::shared_ptr<Client::Tables::DbMembershipTypes> GetMembership(
      const Client::Tables::DbMemberData& data);
  // The account's active roles, ascending ids.
  [[nodiscard]] static Platform::Task<std::vector<std::shared_ptr<Client::Tables::DbMemberRoleMaster>>> GetRoles(
      std::shared_ptr<Client::Tables::DbMemberData> data);
  // The value lower-cased (the same in every locale) into the role's Email, then into its first
  // active e-mail row; without one a new active row is added to the list and awaited.
  [[nodiscard]] static Platform::Task<> SetEmail(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                 std::string value);
  // The role's search-result record: exactly the member search columns; PhotoAlbum and Num only
  // when the role has a profile photo (read from its photo list whatever its status, as the
  // member search joins it).
  [[nodiscard]] static Platform::Task<Client::DbRowColumns> CreateDbRowColumns(
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> role);

  // --- permissions ---
  // The signed-in role's rights on the object. Nobody signed in fails with the member manager's
  // InvalidOperationException.
  [[nodiscard]] static Platform::Task<Client::PermissionsFlags> GetPermissions(
      std::shared_ptr<Client::IPermissioned> permissioned);
  // GetPermissions, then SetPermissions(flags) on each element in the order given; answers the
  // flags. Main thread: the continuation returns to the caller's context.
  [[nodiscard]] static Platform::Task<Client::PermissionsFlags> SetUIPermissions(
      std::shared_ptr<Client::IPermissioned> permissioned,
      std::vector<std::shared_ptr<UI::IPermissionedUI>> elements = {});

  // --- connection parties and statuses (continue on workers) ---
  using RequestList = std::vector<std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster>>;
  using SuggestionList = std::vector<std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster>>;
  // The still pending requests and suggestions of the role's index lists (their active rows,
  // resolved by the member manager), in list order.
  [[nodiscard]] static Platform::Task<RequestList> GetReqIn(const Client::Tables::DbMemberRoleMaster& role);
  [[nodiscard]] static Platform::Task<RequestList> GetReqOut(const Client::Tables::DbMemberRoleMaster& role);
  [[nodiscard]] static Platform::Task<SuggestionList> GetSugIn(const Client::Tables::DbMemberRoleMaster& role);
  [[nodiscard]] static Platform::Task<SuggestionList> GetSugOut(const Client::Tables::DbMemberRoleMaster& role);
  // The role of the sender (requester or suggester) or of a suggestee; a role that cannot be
  // loaded fails with the member manager's KeyNotFoundException.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbMemberRoleMaster>> GetSender(
      const Client::IDbPendConnection& connection);
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbMemberRoleMaster>> GetSuggestee1(
      const Client::Tables::DbSuggestedConnectionsMaster& suggestion);
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbMemberRoleMaster>> GetSuggestee2(
      const Client::Tables::DbSuggestedConnectionsMaster& suggestion);
  // The other suggestee's id: Suggestee2MRID for suggestee 1 (tested first), Suggestee1MRID for
  // suggestee 2, DbMemberRoleMaster::None for any other id (the suggester's too).
  [[nodiscard]] static std::int64_t GetOtherMember(const Client::Tables::DbSuggestedConnectionsMaster& suggestion,
                                                   std::int64_t memberRoleID);
  // Whether the id is the suggester's or a suggestee's.
  [[nodiscard]] static bool Contains(const Client::Tables::DbSuggestedConnectionsMaster& suggestion,
                                     std::int64_t memberRoleID);
  // First rule that applies: IsToChild set (child, parent); a Group target; an organisation
  // target; the signed-in member's own membership an organisation; else MemberToMember.
  [[nodiscard]] static Data::ConnectionType GetConnectionType(const Client::Tables::DbMemberConnections& connection);

  // The descriptions of a pending connection: ShortDesc is its WhyConnect, LongDesc its
  // AdditionalDetails (a write sets the column), Limits the shared pending-connection limits.
  class DbPendDescriptions final : public Data::IDescribedValidated {
   public:
    explicit DbPendDescriptions(std::shared_ptr<Client::IDbPendConnection> connection);
    [[nodiscard]] const std::optional<std::string>& ShortDesc() const override;
    void SetShortDesc(std::optional<std::string> value) override;
    [[nodiscard]] const std::optional<std::string>& LongDesc() const override;
    void SetLongDesc(std::optional<std::string> value) override;
    [[nodiscard]] Data::DescLimits Limits() const override;

   private:
    std::shared_ptr<Client::IDbPendConnection> connection_;
  };
  [[nodiscard]] static std::shared_ptr<Data::IDescribedValidated> GetDescriptions(
      std::shared_ptr<Client::IDbPendConnection> connection);

  // A party's status: the column first (sent at once when the row is registered); then, unless
  // the connection is Inactive or the value is Sent, the party's index row (the first active
  // row of its role's list keyed to the connection) takes the value, its children Active for a
  // value above 0 and Inactive else. A party without a role (None) or without an index row ends
  // quietly. SetSenderStatus uses `sender` when given, else GetSender; a connection neither a
  // request nor a suggestion fails with ArgumentException "Unknown connection type."
  // ("connection") after its column was written. A suggestee's index row at AcceptedWaiting
  // that is Declined becomes AcceptedOtherCanceled instead.
  [[nodiscard]] static Platform::Task<> SetSenderStatus(
      std::shared_ptr<Client::IDbPendConnection> connection, Client::DbStatusMasterKeys value,
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> sender = nullptr);
  [[nodiscard]] static Platform::Task<> SetRequesteeStatus(
      std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> request, Client::DbStatusMasterKeys value);
  [[nodiscard]] static Platform::Task<> SetSuggestee1Status(
      std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> suggestion, Client::DbStatusMasterKeys value);
  [[nodiscard]] static Platform::Task<> SetSuggestee2Status(
      std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> suggestion, Client::DbStatusMasterKeys value);
  // The index-row half only (no column is written).
  [[nodiscard]] static Platform::Task<> SetSuggesteeMemConnStatus(std::shared_ptr<Client::DbRow> connection,
                                                                  std::int64_t suggesteeID,
                                                                  Client::DbStatusMasterKeys value);

  // --- establishing, accepting and confirming connections (continue on workers) ---
  // Both sides of a connection: the first party's row towards the second, then the second's.
  using ConnectionPair = std::vector<std::shared_ptr<Client::Tables::DbMemberConnections>>;
  // Writes the role's side of an accepted pending connection and answers that row. The role's
  // row towards the other id (any status) is reused: an Active one only gains the connection's
  // spheres it lacks, another one is renewed (date, favourite, photo, notes, reason, spheres) and
  // activated; without one a new Active row goes out in one insert with the other member's
  // membership type. The role then joins each sphere (SelectSphere with the other id); the
  // no-sphere marker -1 is never recorded nor joined. For a project invitation the invitee's
  // (requestee's or suggestee 1's) project-member row gets DateJoined and both its membership
  // rows are activated; a missing one is skipped with a warning. Last, every other pending
  // request and suggestion that joins the same two roles is accepted for this role.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbMemberConnections>> AddConnection(
      std::shared_ptr<Client::IDbPendConnection> connection, std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
      std::int64_t otherMemberRoleID);
  // The request accepted: its status, the requester's and the requestee's statuses (with their
  // index rows) Accepted, the response time now, then both sides (requester's row first).
  // Neither the caller nor the request's status is checked: senders and this workflow accept
  // for others, and a second acceptance rewrites the statuses and finds both rows again.
  [[nodiscard]] static Platform::Task<ConnectionPair> Accept(
      std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> request);
  // One suggestee accepts: true when this connected the two (Confirm ran), false when the
  // suggestee now waits (AcceptedWaiting) for the other. The suggestees' statuses are read from
  // the service first, and once the waiting status has reached it, read again, so an
  // acceptance made meanwhile on another device is seen. An id that is neither suggestee (the
  // suggester's too) fails with ArgumentException "A member not part of this connection tried
  // to accept it." ("memberRoleID") before anything is written.
  [[nodiscard]] static Platform::Task<bool> Accept(
      std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> suggestion, std::int64_t memberRoleID);
  // The suggestion, the suggester and both suggestees Accepted, then both sides (suggestee 1's
  // row first). Writes no response time.
  [[nodiscard]] static Platform::Task<ConnectionPair> Confirm(
      std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> suggestion);

  // --- project membership rows ---
  // The first active project-member row of the role in the project, or null when there is none.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbProjectMembers>> GetMember(
      const Client::Tables::DbProjectMaster& project, std::int64_t memberRoleID);
  // The first active member-project row of the role for the project, or null when there is none.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbMemberProjects>> GetProject(
      const Client::Tables::DbMemberRoleMaster& role, std::int64_t projectID);

  // --- connection state towards a member role (continue on workers) ---
  // How `role` stands towards member role `otherMemberRoleID`, from the role's own rows: its
  // active connection row to the other (Favorite when marked, else Connected); without one the
  // pending request between them (its outgoing requests first, then its incoming ones) and the
  // pending incoming suggestion that introduces it to the other (Pending when either is found,
  // else None). A suggestion the role made itself does not count. Towards itself: None, no
  // lookup. A new object each call.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Data::ConnectionStatusData>> GetConnectionStatusData(
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> role, std::int64_t otherMemberRoleID);
  // Connected and Favorite.
  [[nodiscard]] static bool IsConnected(Data::ConnectionStatus status) noexcept;
  // The live SphereConnectionList of the role's active connection row to the other (changing it
  // changes the row), or null without one and towards itself.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::RegistrableList<std::int64_t>>> GetConnectionSpheres(
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> role, std::int64_t otherMemberRoleID);
  // The search record with the signed-in role's state towards the record's role. Nobody signed
  // in fails with the member manager's InvalidOperationException.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Data::ResultWithConnection>> AddConnection(
      Client::DbRowColumns record);
  // The member search records the signed-in role may view (PermissionsFlags::View), each with
  // its state, one per member (the closest state; on a tie the higher role index; a replacement
  // keeps the member's place), ordered by state, closest first, and within a state the test
  // accounts (e-mail ending in Settings::BotEmailSuffix; an empty suffix marks nobody) last.
  // The records are looked at one after another; any failure fails the whole call, and nobody
  // signed in fails at the first record.
  [[nodiscard]] static Platform::Task<std::vector<std::shared_ptr<Data::ResultWithConnection>>> Filter(
      std::vector<Client::DbRowColumns> results);

  // --- cancelling pending connections and disconnecting (continue on workers) ---
  // Ends a pending request or suggestion without a connection: its status, the sender's and
  // every receiver's status (with their index rows) Declined; a receiver who cancels (the
  // requestee, or a suggestee) gets the response time now, anybody else writes none. The
  // canceller is not checked to be a party: the member manager and the test responder cancel
  // for others. A suggestee who had accepted keeps its index row as AcceptedOtherCanceled. For a
  // project invitation the invitee (requestee, or suggestee 1) then leaves the project, whoever
  // cancelled. A connection neither a request nor a suggestion fails with ArgumentException
  // "Unknown connection type." ("connection") after its status was written.
  [[nodiscard]] static Platform::Task<> Cancel(std::shared_ptr<Client::IDbPendConnection> connection,
                                               std::int64_t cancellerID);
  // Ends the role's side of a connection: the row Inactive (kept with its spheres, favourite
  // and notes for a later reconnection), and the other role removed once from the member list of
  // each of the role's sphere rows the connection named. The other side's row is not touched. A
  // row of another role fails with ArgumentException "Connection is from a different member
  // than given." ("connection") before anything is written.
  [[nodiscard]] static Platform::Task<> Disconnect(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                   std::shared_ptr<Client::Tables::DbMemberConnections> connection);

  // --- photos ---
  // "." and the type's name in lower case: ".png", ".jpg".
  [[nodiscard]] static std::string ToExtension(Data::PhotoType type);
  // The photo's storage path with the type's extension ("501/Work/3.jpg").
  [[nodiscard]] static std::string GetPath(const Client::Tables::DbMemberPhotos& photo, Data::PhotoType type);
  // Starts GetPhotoAsync(role, image) and returns at once; a failure reaches the unhandled-
  // failure sink.
  static void GetPhoto(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                       std::shared_ptr<Platform::Image> image);
  // The role's profile photo into the image, when it has one (MemberPhotoID); else nothing
  // happens and the image keeps what it shows. A null role throws ArgumentNullException.
  [[nodiscard]] static Platform::Task<> GetPhotoAsync(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                      std::shared_ptr<Platform::Image> image);
  // The active photo memberPhotoID of the role's photo list (loaded when not cached), shown as
  // JPG through the photo manager. An id the list cannot find fails as the list's Get does; an
  // inactive row the list holds fails as CheckActive does.
  [[nodiscard]] static Platform::Task<> GetPhotoAsync(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                      std::shared_ptr<Platform::Image> image,
                                                      std::int64_t memberPhotoID);
  // A new active photo row (no album) added to the role's photo list and awaited, then the
  // picture saved as JPG under the row's path through the photo manager; answers the row's key.
  // A null role or picture throws ArgumentNullException ("role" / "photo") before anything is
  // sent; a failed upload fails the task and the inserted row stays. Main thread (the photo
  // manager's rule): the insert's await returns to the caller's context.
  [[nodiscard]] static Platform::Task<std::int64_t> AddPhoto(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                             std::shared_ptr<Platform::Sprite> photo);

  // --- project work: default rows, task members, numbered and ordered lists (continue on workers) ---
  // A new active task "Create Tasks" with the deliverable's target dates, its default action
  // item (AddDefaultActionItem), added to the deliverable's task list (kept there until the
  // deliverable is inserted, inserted at once when it is on the service); answers the task.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbProjectTasks>> AddDefaultTask(
      std::shared_ptr<Client::Tables::DbProjectDeliverables> deliverable,
      std::shared_ptr<Client::Tables::DbProjectMaster> project);
  // Adds the item "Complete Task" (the next free ID, not done) to the task. The action-item
  // totals count it once: the deliverable's task list counts a task's items when the task joins
  // it (and each item added later), and passes them on to the project once the deliverable is
  // attached to it; so the project's total is raised here only while the deliverable is not.
  static void AddDefaultActionItem(const std::shared_ptr<Client::Tables::DbProjectTasks>& task,
                                   const std::shared_ptr<Client::Tables::DbProjectMaster>& project,
                                   const std::shared_ptr<Client::Tables::DbProjectDeliverables>& deliverable);
  // "{0}. {1}": the row's position plus 1 and its name ("1. Create Tasks").
  template <typename T>
  [[nodiscard]] static std::string GetNumberedName(const T& row) {
    return Platform::Format("{0}. {1}", row.DisplayPosition() + 1, row.Name().value_or(""));
  }
  // The rows ordered by position, smallest first (equal positions keep their order).
  template <typename T>
  [[nodiscard]] static Platform::Task<std::vector<std::shared_ptr<T>>> Sort(
      Platform::Task<std::vector<std::shared_ptr<T>>> rows) {
    auto sorted = co_await Platform::ReleaseContext(std::move(rows));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->DisplayPosition() < b->DisplayPosition(); });
    co_return sorted;
  }
  // Makes the role responsible for the task (which must be on the service, in its deliverable):
  // its id appended to ResponsibleMRIDList (no check for an entry already there), then the role's
  // member-task row for the task, of any status: none gives a new active row (project,
  // deliverable and task ids) added to its list, an inactive one is activated. Answers the row.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbMemberTasks>> AddMember(
      std::shared_ptr<Client::Tables::DbProjectTasks> task,
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> memberRole);
  // Releases the role from the task: the first occurrence of the id leaves ResponsibleMRIDList
  // (none there: nothing else changes), then the role's first active member-task row for the task
  // is deactivated (none: nothing). The role is loaded through the member manager.
  [[nodiscard]] static Platform::Task<> RemoveMember(std::shared_ptr<Client::Tables::DbProjectTasks> task,
                                                     std::int64_t memberRoleID);

  // --- activity ---
  // The role's logged activities in the project: the active activities named by the
  // ActivityIDList of the role's active member tasks of the project (two member tasks of one
  // task: both lists), under the project's active deliverables and tasks, in list order. A
  // project that is missing or no longer active fails with the client's not-found failure.
  [[nodiscard]] static Platform::Task<std::vector<std::shared_ptr<Client::Tables::DbProjectActivity>>> GetActivity(
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> role, std::int64_t projectID);
  // "{0}:{1:00}": the whole hours and the minutes (00 to 59) from the activity's start to its
  // end, or to now (the engine's wall clock) while it runs. A start later than the end counts
  // as no time ("0:00"). Main thread while the activity runs.
  [[nodiscard]] static std::string GetDurationString(const Client::Tables::DbProjectActivity& activity);

  // --- other helpers ---
  // The items from `startIndex` to the end. A start beyond the end throws
  // ArgumentOutOfRangeException ("capacity"), a negative one ("index").
  template <typename T>
  [[nodiscard]] static std::vector<T> GetRange(const std::vector<T>& source, int startIndex) {
    CheckRangeStart(static_cast<int>(source.size()), startIndex);
    std::vector<T> range;
    range.reserve(source.size() - static_cast<std::size_t>(startIndex));
    for (std::size_t i = static_cast<std::size_t>(startIndex); i < source.size(); ++i) range.push_back(source[i]);
    return range;
  }
  // The same moment without seconds and fractions; the kind is kept.
  [[nodiscard]] static Platform::DateTime ToMinute(Platform::DateTime dateTime);
  // "--" for no value, else the short date ("12/25/2026").
  [[nodiscard]] static std::string ToShortDateString(const std::optional<Platform::DateTime>& dateTime);
  // The first position (in UTF-16 units) at or after `startIndex` where `value` occurs in the
  // text, or -1. An empty value throws ArgumentException.
  [[nodiscard]] static int IndexOf(std::string_view builder, std::string_view value, int startIndex);
  // Awaited, continues on the main thread: at once when already there, otherwise when the frame
  // loop next drains the main thread's queue. The sphere graph, the main thread's, is read
  // behind it.
  struct OnMainThread {
    [[nodiscard]] bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> coroutine) const;
    void await_resume() const noexcept {}
  };
  // Nothing for an active row; an inactive one throws KeyNotFoundException "A {0} with the given
  // pKey was not found." (its class), the failure of a lookup that finds no active row. The
  // client's row caches and the child lists answer a row they hold whatever its status, so a
  // lookup of active rows checks what they answered.
  static void CheckActive(const Client::DbRow& row);
  // A sprite over the whole texture, pivot at the centre.
  [[nodiscard]] static std::shared_ptr<Platform::Sprite> CreateSprite(
      const std::shared_ptr<Platform::Texture>& texture);
  // Resamples the texture in place.
  static void Scale(Platform::Texture& texture, int width, int height,
                    Platform::FilterMode mode = Platform::FilterMode::Trilinear);

 private:
  // The member a project invitation (a pending connection of feature 158 naming the project in
  // its FeatureID) is made for: the requestee of a request, suggestee 1 of a suggestion
  // (suggestee 2 is then the project's owner); none for anything else.
  [[nodiscard]] static std::optional<std::int64_t> ProjectInvitee(const Client::IDbPendConnection& connection);
  static void CheckRangeStart(int count, int startIndex);
  // `step` calls the action on the next item and answers false when none is left.
  static Platform::Task<> DelayedLoop(std::size_t count, std::shared_ptr<Platform::GameObject> dependency,
                                      std::function<bool()> step);
};

}  // namespace Kelvora::App

/*
 * Shows one search result on a tile and chooses the screen that a click opens. Both Initialize
 * overloads run DoInitialize and then end in ClearMember or SetMember, which keep Result, the
 * e-mail, the badges and the interactable state in step. The photo comes later, from a coroutine
 * that compares its own result with the tile's before falling back to the default sprite.
 * AddConnectionListener reads Result when it is called, so the result has to be set first. The
 * click actions go through Load, which starts the screen load without waiting for it.
 */
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"

#include <functional>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI::PersonIcons {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using Data::ConnectionStatus;

namespace {

// A column of the result's record as text: "" when it is missing or null.
std::string ColumnText(const Data::ResultWithConnection& result, const Client::ColumnInfo& column) {
  const auto* value = result.Results()[column];
  if (value == nullptr) return "";
  return result.Results().Get<std::optional<std::string>>(column).value_or("");
}

// A result without a connection counts as None, so it gets no badge and, unless Org() is true, the
// new-request route.
ConnectionStatus StatusOf(const Data::ResultWithConnection& result) {
  return result.Connection() ? result.Connection()->Status : ConnectionStatus::None;
}

using ArgsMaker = std::function<std::vector<Data::Arg>()>;

// The arguments are made inside the routine, so that a failure making them (nobody signed in)
// reaches the unhandled-failure sink like a failing load.
Platform::Task<> LoadAsync(ScreenName screen, ArgsMaker makeArgs) {
  // An empty maker means a screen without arguments, as LoadMyProfile uses it.
  auto args = makeArgs ? makeArgs() : std::vector<Data::Arg>{};
  co_await Platform::ReleaseContext(AppManager::Screens()->LoadScreen(screen, std::move(args)));
}

void Load(ScreenName screen, ArgsMaker makeArgs = nullptr) { Platform::Forget(LoadAsync(screen, std::move(makeArgs))); }

// A request not sent yet from the signed-in role to the tile's member, for the request screen.
std::shared_ptr<DbRequestedConnectionsMaster> UnsentRequest(std::int64_t requestee) {
  const auto requester = AppManager::Members()->Current()->MemberRoleID();
  auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(Client::DbStatusMasterKeys::Inactive);
  request->SetRequesteeMRID(requestee);
  request->SetRequesterMRID(requester);
  return request;
}

}  // namespace

std::int64_t MemberIconScript::MemberIconData::ID() const {
  return result_ ? result_->ID() : DbMemberRoleMaster::None;
}

MemberIconScript::TilePtr MemberIconScript::MemberIconData::Create(const std::shared_ptr<Platform::Transform>& parent) {
  auto tile = TypedIconData::Create(parent);
  tile->Initialize(TemplateTile(), result_);
  return tile;
}

std::int64_t MemberIconScript::ID() const { return Result ? Result->ID() : DbMemberRoleMaster::None; }

std::shared_ptr<Data::PersonIconData> MemberIconScript::GetData() { return std::make_shared<MemberIconData>(*this); }

MemberIconScript::TilePtr MemberIconScript::AsTileType() {
  return std::static_pointer_cast<MemberIconScript>(shared_from_this());
}

// Whatever sprite the image holds now becomes the default, so this must run before a photo is put
// on it; otherwise that photo would stand in for members who have none.
void MemberIconScript::DoInitialize(TilePtr templateTile) {
  PersonIconScriptOf::Initialize(std::move(templateTile));
  defaultImage = profileImage ? profileImage->GetSprite() : nullptr;
}

void MemberIconScript::Initialize(TilePtr templateTile) {
  DoInitialize(std::move(templateTile));
  // The call is virtual, so a derived tile clears its own parts as well, such as the tagline of
  // LargeMemberIconScript.
  ClearMember();
}

void MemberIconScript::Initialize(TilePtr templateTile, ResultPtr memberResult) {
  DoInitialize(std::move(templateTile));
  SetMember(std::move(memberResult));
}

// All three badges are set on each call, on or off, so nothing is left from the status before:
// going from Favorite to Pending hides two badges and shows one.
void MemberIconScript::ShowBadges(ConnectionStatus status) const {
  const auto show = [](const std::shared_ptr<Platform::GameObject>& badge, bool shown) {
    if (badge) badge->SetActive(shown);
  };
  show(pendingConnectionIcon, status == ConnectionStatus::Pending);
  show(connectionIcon, Extensions::IsConnected(status));
  show(favoriteIcon, status == ConnectionStatus::Favorite);
}

void MemberIconScript::SetMember(ResultPtr memberResult) {
  // Checked before anything is changed, so a null result leaves the tile as it was.
  if (!memberResult) throw Platform::ArgumentNullException("memberResult");
  // Stored before the photo load starts, because ShowPhoto compares its result with this field.
  Result = memberResult;
  ShowBadges(StatusOf(*memberResult));
  if (profileImage) {
    // The load holds the tile weakly, so a slow photo does not keep a removed tile alive.
    const auto weak = std::weak_ptr<MemberIconScript>(AsTileType());
    Platform::Forget(ShowPhoto(weak, memberResult, profileImage));
  }
  if (nameText) {
    const auto fullName = Extensions::GetFullName(memberResult->Results());
    const auto roleName = ColumnText(*memberResult, DbMemberRoleMaster::RoleNameColumn());
    nameText->SetText(KVText::Literal(fullName) + "\n" + KVText::Literal(roleName));
  }
  const auto address = ColumnText(*memberResult, DbMemberRoleMaster::EmailColumn());
  // A missing address is stored as an empty string, whereas ClearMember leaves no value at all;
  // callers of Email can meet both.
  email = address;
  SetInteractable(true);
}

void MemberIconScript::ClearMember() {
  SetInteractable(false);
  if (profileImage) profileImage->SetSprite(defaultImage);
  if (nameText) nameText->SetText("");
  email.reset();
  Result = nullptr;
  ShowBadges(ConnectionStatus::None);
}

// The photo of the result; without one the default sprite, unless the tile has gone or shows
// another result by then.
Platform::Task<> MemberIconScript::ShowPhoto(std::weak_ptr<MemberIconScript> self, ResultPtr result,
                                             std::shared_ptr<Platform::Image> image) {
  // The parameters are taken by value, so the result and the image live in the coroutine across
  // this wait.
  const bool shown = co_await result->GetPhotoAsync(image);
  if (shown) co_return;
  const auto tile = self.lock();
  if (!tile || !tile->Exists() || tile->Result != result || !image->Exists()) co_return;
  image->SetSprite(tile->defaultImage);
}

void MemberIconScript::AddConnectionListener() { AddConnectionListener(ClickHandler(&LoadSomeoneProfile)); }

void MemberIconScript::AddConnectionListener(std::int64_t mainSphereID, std::int64_t subSphereID) {
  AddConnectionListener(ClickHandler([mainSphereID, subSphereID](TilePtr icon) {
    // The request is built when the tile is clicked, not when the listener is added, so each click
    // makes a new one with the two captured sphere ids.
    Load(ScreenName::LCSomeoneProfile, [icon, mainSphereID, subSphereID] {
      auto request = UnsentRequest(icon->ID());
      Extensions::SetMainSphere(*request, mainSphereID);
      Extensions::SetSubSpheres(*request, subSphereID);
      return std::vector<Data::Arg>{Data::Arg(icon->Result), Data::Arg(request)};
    });
  }));
}

void MemberIconScript::AddConnectionListener(ClickHandler loadSomeoneProfile) {
  const auto status = Result ? StatusOf(*Result) : ConnectionStatus::None;
  const bool org = Result && Result->Org();
  // With status None, a result whose Org() is true skips the new-request route and falls through
  // to LoadProfile; with Pending it takes the pending route like the others.
  if (!org && status == ConnectionStatus::None)
    AddOnClick(std::move(loadSomeoneProfile));
  else if (status == ConnectionStatus::Pending)
    AddPendingListener();
  else
    AddOnClick(&LoadProfile);
}

// A request is looked at before a suggestion, so a connection that has both opens the request
// list.
void MemberIconScript::AddPendingListener() {
  const auto connection = Result ? Result->Connection() : nullptr;
  if (connection && connection->Requested) {
    // The requester's id tells the direction. On a tile with ID 7, requester 3 means the request
    // went out to this member and opens the sent list; requester 7 means the member sent it and
    // opens the received list.
    if (connection->Requested->RequesterMRID() != ID())
      AddOnClick(&LoadReqOut);
    else
      AddOnClick(&LoadReqIn);
    return;
  }
  if (connection && connection->Suggested) {
    AddOnClick(&LoadSugIn);
    return;
  }
  const auto status = Result ? StatusOf(*Result) : ConnectionStatus::None;
  throw Platform::InvalidOperationException(
      Platform::Format("Tried to add a listener to {0} to load a pending connection screen when {1}", "OnClick",
                       std::string("Connection") + " " +
                           Platform::Format("has no pending connection. Connection status: {0}",
                                            Platform::ToString(status))));
}

namespace {
// Copies the result pointer out of the tile during the click, so the arguments do not depend on
// what the tile shows afterwards.
ArgsMaker ResultOf(const MemberIconScript::TilePtr& icon) {
  return [result = icon->Result] { return std::vector<Data::Arg>{Data::Arg(result)}; };
}
// The order of the two flags matters: (true, true) asks for received requests, (false, true) for
// sent requests and (true, false) for received suggestions.
ArgsMaker PendingList(bool received, bool requests) {
  return [received, requests] { return std::vector<Data::Arg>{Data::Arg(received), Data::Arg(requests)}; };
}
}  // namespace

void MemberIconScript::LoadMyProfile(TilePtr) { Load(ScreenName::MyProfile); }
void MemberIconScript::LoadProfile(TilePtr icon) { Load(ScreenName::MemberProfile, ResultOf(icon)); }
void MemberIconScript::LoadTwoProfile(TilePtr icon) { Load(ScreenName::LCTwoProfile, ResultOf(icon)); }
void MemberIconScript::LoadManage(TilePtr icon) { Load(ScreenName::LCManageConnection, ResultOf(icon)); }
// The three pending routes ignore the clicked tile: the screen is given the kind of list, not the
// member.
void MemberIconScript::LoadReqIn(TilePtr) { Load(ScreenName::LCViewPendConn, PendingList(true, true)); }
void MemberIconScript::LoadReqOut(TilePtr) { Load(ScreenName::LCViewPendConn, PendingList(false, true)); }
void MemberIconScript::LoadSugIn(TilePtr) { Load(ScreenName::LCViewPendConn, PendingList(true, false)); }
void MemberIconScript::LoadSomeoneProfile(TilePtr icon) {
  // Captures the tile itself, since both its ID and its Result are read when the arguments are
  // made.
  Load(ScreenName::LCSomeoneProfile, [icon] {
    auto request = UnsentRequest(icon->ID());
    return std::vector<Data::Arg>{Data::Arg(icon->Result), Data::Arg(request)};
  });
}

}  // namespace Kelvora::App::UI::PersonIcons

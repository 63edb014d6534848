/*
 * Loads one connection, fills the screen from its row and then chooses the actions by the kind of
 * connection. The load runs in a fixed order: result, account and role first, then the row's own
 * fields, the group's members, the texts for the kind, and last the buttons and boxes that use
 * those texts. The actions are static coroutines that receive a weak pointer, copy what they need
 * from the screen and let it go before they wait, so they can finish after the screen is gone.
 */
#include "Kelvora.App.Screens/LC/LCManageConnectionScreenScript.h"

#include <map>
#include <string>
#include <utility>

#include "Kelvora.App.Screens/LC/MemberBars.h"
#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/CatalogueFormat.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::Screens::LC {

using Client::Tables::CatalogueFormat;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMembershipTypes;
using Data::ConnectionType;

namespace {

constexpr auto kGroup = static_cast<std::int32_t>(DbMembershipTypes::Keys::Group);

// Accepts a missing component or owner, so callers can hide optional scene parts without testing
// them first.
void Hide(const std::shared_ptr<Platform::Component>& component) {
  if (component && component->Owner()) component->Owner()->SetActive(false);
}

// An unknown membership type is not an organisation, so SetUpMembers lists such a row among the
// people.
bool IsOrgType(std::int32_t membershipType) {
  const auto membership = AppManager::Members()->GetMembership(membershipType);
  return membership && membership->IsOrg();
}

bool SignedInIsOrg() {
  const auto membership = Extensions::GetMembership(*AppManager::Members()->CurrentData());
  return membership && membership->IsOrg();
}

// Stands in for a text the catalogue leaves out, so a missing entry gives an empty label instead
// of a failed load.
std::string Text(const std::optional<std::string>& text) { return text.value_or(""); }

}  // namespace

Platform::Task<> LCManageConnectionScreenScript::OnScreenLoaded(const Data::Args& data) {
  // Each wait in this method is followed by a test of this pointer, because the screen may be
  // destroyed meanwhile and its members must not be touched then. A new wait added here needs the
  // same test.
  const std::weak_ptr<LCManageConnectionScreenScript> self =
      std::static_pointer_cast<LCManageConnectionScreenScript>(shared_from_this());
  memberResult = Extensions::Extract<std::shared_ptr<Data::ResultWithConnection>>(data, 0);
  std::shared_ptr<DbMemberData> account;
  if (Extensions::TryExtract(data, account, 1) && account) {
    member = std::move(account);
    role = Extensions::Extract<std::shared_ptr<DbMemberRoleMaster>>(data, 2);
  } else {
    const auto members = AppManager::Members();
    // Reads the account first, then the role, both from the id in the result. Each is stored only
    // after the screen is known to be alive.
    auto readingAccount = members->GetData(DbMemberRoleMaster::GetMember(memberResult->ID()));
    auto readAccount = co_await std::move(readingAccount);
    if (self.expired()) co_return;
    member = std::move(readAccount);
    auto readingRole = members->GetRole(memberResult->ID());
    auto readRole = co_await std::move(readingRole);
    if (self.expired()) co_return;
    role = std::move(readRole);
  }
  // The return data captures these shared pointers and not the screen, so the stored function does
  // not keep the screen alive.
  const auto result = memberResult;
  const auto shownAccount = member;
  const auto shownRole = role;
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(
      [result, shownAccount, shownRole]() -> std::vector<Data::Arg> { return {result, shownAccount, shownRole}; });

  // A copy of the pointer, which the toggle and notes handlers capture: they write to this row
  // without going through the screen.
  const auto row = Row();
  if (nameText) nameText->SetText(Extensions::GetNameAndRole(*role));

  // The flag is shown first; only later changes are the member's and are written.
  if (favoriteToggle) {
    favoriteToggle->SetIsOn(row->Favorite());
    tokens_.push_back(favoriteToggle->OnValueChanged().Subscribe([row](bool on) { row->SetFavorite(on); }));
  }
  if (notesField) {
    // The text is set before the handler is subscribed, as with the toggle. Notes are written when
    // editing ends, not at every keystroke.
    notesField->SetText(row->MyNotes().value_or(""));
    tokens_.push_back(notesField->OnEndEdit().Subscribe([row](const std::string& text) { row->SetMyNotes(text); }));
  }

  if (taglineField) taglineField->SetMember(member, role);
  if (profileImage) memberResult->GetPhoto(profileImage);
  if (taglineField) {
    auto showing = taglineField->Display();
    co_await std::move(showing);
    if (self.expired()) co_return;
  }

  // Awaited before the kind is worked out, so the steps below start once the members bar is ready
  // or hidden.
  auto members = SetUpMembers();
  co_await std::move(members);
  if (self.expired()) co_return;

  // Until this point Kind() returns the MemberToMember default, whatever the connection is.
  type_ = Extensions::GetConnectionType(*row);
  // This field must be set in the scene: it is used without the null test that the optional texts
  // and buttons get.
  auto reading = manageConnectionField->GetField();
  const auto field = co_await std::move(reading);
  if (self.expired()) co_return;
  const auto map = field->GetJsonValue<std::map<ConnectionType, Data::ConnectionDisplayInfo>>();
  const auto found = map.find(type_);
  if (found != map.end()) {
    texts_ = found->second;
  } else {
    // Catalogue data without this kind of connection: the screen still works, its texts empty.
    Platform::Log::Warning(
        Platform::Format("The manage-connection texts have no entry for {0}.", Platform::ToString(type_)));
  }

  AppManager::Screens()->SetScreenTitle(Text(texts_.Title), true);
  if (dateConnectedText) {
    dateConnectedText->SetText(CatalogueFormat("{0} {1:d}", Text(texts_.DateTitle), row->DateConnected()));
  }

  // All three start off and are switched on by the branches below, then applied together at the
  // end. A kind that sets none of them therefore gets its optional parts hidden.
  bool showDetails = false;
  bool showSignIn = false;
  bool showRoles = false;
  // The parent case has no disconnect action, so the button is hidden and neither labelled nor
  // bound.
  if (type_ == ConnectionType::AnyToParent) {
    Hide(disconnectButton);
  } else {
    if (disconnectButton && disconnectButton->Owner()) {
      // The search passes true and the result is tested, so a button without a text child keeps
      // working without a label.
      if (const auto label = disconnectButton->Owner()->GetComponentInChildren<UI::KVText>(true))
        label->SetText(Text(texts_.DisconnectTitle));
    }
    if (type_ == ConnectionType::AnyToChild) {
      auto mirroring = MirrorRow();
      const auto mirror = co_await std::move(mirroring);
      if (self.expired()) co_return;
      // An unset flag on the mirror counts as not a child and passes. If both rows are marked as
      // pointing to a child, the two sides contradict each other and the test fails, as it does
      // for a missing or inactive mirror.
      if (mirror && mirror->IsActive() && !mirror->IsToChild().value_or(false)) {
        showSignIn = true;
        Bind(disconnectButton, &LCManageConnectionScreenScript::DeactivateChild);
      } else {
        // One side's flag alone does not make the other an organisation this member runs.
        Platform::Log::Warning(Platform::Format(
            "The child organisation {0} does not confirm the connection; its actions are not offered.",
            role->MemberRoleID()));
        Hide(disconnectButton);
      }
    } else {
      // Roles are shown when an organisation views a member, or when a signed-in person views an
      // organisation or group. An organisation viewing a group gets none, and neither do two
      // members.
      const bool withRoles = type_ == ConnectionType::OrgToMember ||
                             ((type_ == ConnectionType::AnyToOrg || type_ == ConnectionType::AnyToGroup) && !SignedInIsOrg());
      if (withRoles && rolesDisplay) {
        auto mirroring = MirrorRow();
        const auto mirror = co_await std::move(mirroring);
        if (self.expired()) co_return;
        // The mirror may be null here; it is passed on as it is, and the roles still show.
        auto filling = rolesDisplay->Initialize(row, mirror);
        co_await std::move(filling);
        if (self.expired()) co_return;
        showRoles = true;
      }
      showDetails = true;
      Bind(disconnectButton, &LCManageConnectionScreenScript::Disconnect);
    }
  }

  // The box is filled for the kinds that reach the plain disconnect branch. For parent and child
  // connections it is hidden.
  if (showDetails && detailsBox) {
    auto boxing = detailsBox->Initialize(role, *memberResult->Connection());
    co_await std::move(boxing);
    if (self.expired()) co_return;
  } else {
    Hide(detailsBox);
  }
  if (showSignIn) {
    // Bound in the one case where the child's mirror row agreed; otherwise the button is hidden
    // and has no handler.
    Bind(signInButton, &LCManageConnectionScreenScript::SignInAsChild);
  } else {
    Hide(signInButton);
  }
  // Applied after the display has been filled, so it is not switched on half ready.
  if (rolesDisplay && rolesDisplay->Owner()) rolesDisplay->Owner()->SetActive(showRoles);
}

Platform::Task<> LCManageConnectionScreenScript::SetUpMembers() {
  if (!membersBar) co_return;
  // The bar belongs to groups alone; for other kinds it is hidden before any rows are read.
  if (Row()->ToMembershipType() != kGroup) {
    Hide(membersBar);
    co_return;
  }
  const std::weak_ptr<LCManageConnectionScreenScript> self =
      std::static_pointer_cast<LCManageConnectionScreenScript>(shared_from_this());
  auto reading = role->MemberConnectionsList()->TypedGetActive();
  const auto rows = co_await std::move(reading);
  if (self.expired()) co_return;
  std::vector<std::int64_t> ids;
  for (const auto& connection : rows) {
    // Organisations connected to the group are left out of both list and count: five rows with two
    // organisations show 3.
    if (!IsOrgType(connection->ToMembershipType())) ids.push_back(connection->ToMemberRoleID());
  }
  if (membersCountText) membersCountText->SetText(std::to_string(ids.size()));
  if (ids.empty()) {
    // An empty group keeps its bar visible with a count of 0, but it cannot be opened.
    membersBar->SetInteractable(false);
    co_return;
  }
  // The id is read now and captured by value, so the tile setup does not need the screen. The
  // viewer's own tile opens their profile, because they have no connection to themselves.
  const auto me = AppManager::Members()->Current()->MemberRoleID();
  tokens_.push_back(FillOnFirstOpen(membersBar, memberIcon, std::move(ids), [me](const MemberTile& tile) {
    if (tile->ID() == me) {
      tile->AddOnClick(&UI::PersonIcons::MemberIconScript::LoadMyProfile);
    } else {
      tile->AddConnectionListener();
    }
  }));
}

Platform::Task<LCManageConnectionScreenScript::RowPtr> LCManageConnectionScreenScript::MirrorRow() const {
  // Copied into the coroutine so that the role outlives the wait even if the screen does not;
  // after the wait only locals are used.
  const auto shown = role;
  const auto me = AppManager::Members()->Current()->MemberRoleID();
  auto loading = shown->MemberConnectionsByMember()->GetActive();
  const auto index = co_await std::move(loading);
  RowPtr mirror;
  // A missing entry gives null, which callers must handle as a connection confirmed by one side
  // only.
  if (!index->TryGetValue(me, mirror)) co_return nullptr;
  co_return mirror;
}

// Subscribes a static action with a weak pointer, so the stored handler does not keep its own
// screen alive. The pointer is passed by value, giving the coroutine its own copy for as long as
// it runs.
void LCManageConnectionScreenScript::Bind(const std::shared_ptr<Platform::Button>& button,
                                          Platform::Task<> (*action)(std::weak_ptr<LCManageConnectionScreenScript>)) {
  if (!button) return;
  const std::weak_ptr<LCManageConnectionScreenScript> self =
      std::static_pointer_cast<LCManageConnectionScreenScript>(shared_from_this());
  tokens_.push_back(button->OnClick().Subscribe([self, action] { Platform::Forget(action(self)); }));
}

void LCManageConnectionScreenScript::OnViewProfileClicked() {
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::MemberProfile, {memberResult, member, role}));
}

void LCManageConnectionScreenScript::OnSetPhotoClicked() {
  Platform::Forget(SetPhoto(std::static_pointer_cast<LCManageConnectionScreenScript>(shared_from_this())));
}

Platform::Task<> LCManageConnectionScreenScript::Disconnect(std::weak_ptr<LCManageConnectionScreenScript> self) {
  std::shared_ptr<Data::ResultWithConnection> result;
  std::shared_ptr<DbMemberData> account;
  std::shared_ptr<DbMemberRoleMaster> shown;
  RowPtr row;
  Data::ConnectionDisplayInfo texts;
  {
    // The strong pointer lives in this block alone. Everything needed later is copied out, so an
    // open dialog does not hold the screen.
    const auto screen = self.lock();
    if (!screen) co_return;
    result = screen->memberResult;
    account = screen->member;
    shown = screen->role;
    row = screen->Row();
    texts = screen->texts_;
  }
  const auto name = Extensions::GetFullName(*shown);
  auto asking = AppManager::Popups()->GetConfirm(Text(texts.DisconnectTitle), CatalogueFormat(Text(texts.ConfirmMessage), name));
  const bool yes = co_await std::move(asking);
  // Nothing has been changed yet, so declining leaves both sides as they were.
  if (!yes) co_return;

  const auto me = AppManager::Members()->Current();
  // The mirror row is looked up after the confirmation, so a row that changed while the dialog was
  // open is seen in its later state.
  auto loading = shown->MemberConnectionsByMember()->GetActive();
  const auto index = co_await std::move(loading);
  RowPtr mirror;
  std::vector<Platform::Task<>> ends;
  if (index->TryGetValue(me->MemberRoleID(), mirror) && mirror) {
    // The two rows belong to different roles: the mirror is ended through the shown role, the
    // viewer's own row through the current one. With a mirror the list holds two tasks, without it
    // one.
    ends.push_back(Extensions::Disconnect(shown, mirror));
  } else {
    Platform::Log::Warning(Platform::Format(
        "Member role {0} has no connection row back to {1}; only this side is disconnected.", shown->MemberRoleID(),
        me->MemberRoleID()));
  }
  ends.push_back(Extensions::Disconnect(me, row));
  auto both = Platform::WhenAll(std::move(ends));
  // Both ends are joined into one task, so a single loading popup covers them and the success
  // message comes after the two are done.
  auto waiting = AppManager::Popups()->ShowLoading(std::move(both), true);
  co_await std::move(waiting);

  auto popup = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  // The callback captures the data it passes on, since the screen may be gone when the message is
  // closed. The previous screen is read when the callback runs, not when the popup is shown.
  popup->Initialize(Text(texts.SuccessTitle), CatalogueFormat(Text(texts.SuccessMessage), name), [result, account, shown] {
    const auto screens = AppManager::Screens();
    Platform::Forget(screens->LoadScreen(ScreenName::MemberProfile, screens->PreviousScreen(), {result, account, shown}));
  });
}

Platform::Task<> LCManageConnectionScreenScript::DeactivateChild(std::weak_ptr<LCManageConnectionScreenScript> self) {
  std::shared_ptr<DbMemberRoleMaster> shown;
  Data::ConnectionDisplayInfo texts;
  {
    const auto screen = self.lock();
    if (!screen) co_return;
    // Copied before the dialog for the same reason as in Disconnect: the screen may be gone once
    // the member answers.
    shown = screen->role;
    texts = screen->texts_;
  }
  const auto name = Extensions::GetFullName(*shown);
  auto asking = AppManager::Popups()->GetConfirm(Text(texts.DisconnectTitle), CatalogueFormat(Text(texts.ConfirmMessage), name));
  const bool yes = co_await std::move(asking);
  if (!yes) co_return;

  // The account is read from the role after the confirmation, so declining costs no read.
  auto reading = Extensions::GetData(*shown);
  const auto account = co_await std::move(reading);
  auto deactivating = AppManager::Members()->Deactivate(account);
  auto waiting = AppManager::Popups()->ShowLoading(std::move(deactivating), true);
  co_await std::move(waiting);

  auto popup = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  popup->Initialize(Text(texts.SuccessTitle), CatalogueFormat(Text(texts.SuccessMessage), name), [] {
    const auto screens = AppManager::Screens();
    // Goes back to the affiliates list with no arguments, because that screen reads its rows
    // afresh when it loads.
    Platform::Forget(screens->LoadScreen(ScreenName::LCManageAffiliates, screens->LastHomeScreen(), {}));
  });
}

Platform::Task<> LCManageConnectionScreenScript::SignInAsChild(std::weak_ptr<LCManageConnectionScreenScript> self) {
  std::shared_ptr<DbMemberData> account;
  std::shared_ptr<DbMemberRoleMaster> shown;
  {
    const auto screen = self.lock();
    if (!screen) co_return;
    // Takes the account and role as a pair from the screen, as both are needed for the sign-in
    // once the question is answered.
    account = screen->member;
    shown = screen->role;
  }
  // The name is an argument of the fixed text: braces a member typed stay as typed.
  auto asking = AppManager::Popups()->GetConfirm(SignInTitle, Platform::Format(SignInFormat, Extensions::GetFullName(*shown)));
  const bool yes = co_await std::move(asking);
  if (!yes) co_return;
  auto signingIn = AppManager::Members()->SignIn(account, shown, true);
  co_await std::move(signingIn);
}

Platform::Task<> LCManageConnectionScreenScript::SetPhoto(std::weak_ptr<LCManageConnectionScreenScript> self) {
  auto picking = AppManager::Photos()->PickPhoto(true);
  const auto photo = co_await std::move(picking);
  // No photo means nothing was picked, and the row and the image stay unchanged.
  if (!photo) co_return;
  RowPtr row;
  {
    // Locked after the picker returns: if the screen has gone by then, the photo is dropped.
    // Otherwise the row is kept and the picture is shown at once, before it has been added.
    const auto screen = self.lock();
    if (!screen) co_return;
    row = screen->Row();
    if (screen->profileImage) screen->profileImage->SetSprite(photo);
  }
  // The photo is added to the viewer's role, not the shown one, and its id goes on the viewer's
  // row. The row pointer is held here, so the id is stored even if the screen closes during the
  // wait.
  auto adding = Extensions::AddPhoto(AppManager::Members()->Current(), photo);
  const auto id = co_await std::move(adding);
  row->SetMemberPhotoID(id);
}

// Drops the handlers made during loading. Actions already running hold no token and carry on with
// their own copies.
void LCManageConnectionScreenScript::OnDestroy() {
  tokens_.clear();
  Component::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LC

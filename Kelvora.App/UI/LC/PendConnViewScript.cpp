/*
 * Builds the card of a pending connection, fills it from a request or a suggestion, and runs the
 * flows behind its buttons. BuildPendConnView makes the parts; a public Initialize must then
 * refresh the row, find the parties, choose the texts and attach the handlers. Both public
 * versions go through the private Initialize, which sets the connection and hasFeature that the
 * text building, declining and accepting rely on later. Accepting and declining wait on popups and
 * the service, so they check after such waits that the card still exists.
 */
#include "Kelvora.App/UI/LC/PendConnViewScript.h"

#include <functional>
#include <utility>

#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/Palette.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/CatalogueFormat.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI::LC {

using Client::DbStatusMasterKeys;
using Client::Tables::CatalogueFormat;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;

namespace {

// The feature master id of a project invitation; its FeatureID is the project's key.
constexpr std::int64_t ProjectInvitationFeature = 158;

// Switches the owning object, not just the component, so a button disappears together with its
// label. A null component or one without an owner is ignored.
void SetShown(const std::shared_ptr<Platform::Component>& component, bool shown) {
  if (const auto owner = component ? component->Owner() : nullptr) owner->SetActive(shown);
}

std::string Text(const std::optional<std::string>& value) { return value.value_or(""); }

// A member-typed value, shown as typed inside rich text.
std::string Literal(const std::string& value) { return KVText::Literal(value); }

// Both helpers return finished literal spans, so callers can put the names straight into catalogue
// texts without wrapping them again.
std::string FullName(const PendConnViewScript::RolePtr& role) { return Literal(Extensions::GetFullName(*role)); }
std::string ShortName(const PendConnViewScript::RolePtr& role) { return Literal(Extensions::GetShortName(*role)); }

// Takes the role by value: the coroutine's own copy keeps it alive while the account data is
// fetched.
Platform::Task<bool> IsOrg(PendConnViewScript::RolePtr role) {
  const auto data = co_await Extensions::GetData(*role);
  co_return Extensions::GetMembership(*data)->IsOrg();
}

}  // namespace

// The subscription is stored in clicks_, which a cloned card does not take over. Handlers add up,
// since nothing here replaces an earlier one: initializing the same card twice would leave two
// handlers on a button. The action's task is not awaited, so a click returns without waiting for
// the flow to end.
void PendConnViewScript::OnClick(const std::shared_ptr<Platform::Button>& button,
                                 std::function<Platform::Task<>()> action) {
  if (!button) return;
  clicks_->push_back(button->OnClick().Subscribe([action = std::move(action)] { Platform::Forget(action()); }));
}

// An index without a photo button is ignored, so a request card, which has only element 0, would
// skip index 1. If the target graphic is not an image, no photo is requested, but the profile
// click is still attached.
void PendConnViewScript::SetPhoto(std::size_t index, const RolePtr& role, bool opensProfile) {
  if (index >= photos.size() || !photos[index]) return;
  if (const auto image = std::dynamic_pointer_cast<Platform::Image>(photos[index]->TargetGraphic()))
    Extensions::GetPhoto(role, image);
  if (opensProfile) OnClick(photos[index], [role] { return LoadProfile(role); });
}

// Has to run before AddFeature, BuildText or any click flow, as they read the connection set here.
// Returns false when there are no additional details; the details button is then hidden and the
// caller attaches no handler to it. hasFeature is set in either case.
bool PendConnViewScript::Initialize(std::shared_ptr<Client::IDbPendConnection> connectionData) {
  connection = std::move(connectionData);
  hasFeature = connection->FeatureMasterID().has_value() && connection->FeatureID().has_value();
  const auto& details = connection->AdditionalDetails();
  if (!details || details->empty()) {
    SetShown(detailsButton, false);
    return false;
  }
  return true;
}

// senderName goes into the popup title as it is, so the caller passes it already wrapped as a
// literal span.
void PendConnViewScript::InitializeIn(const Data::PendConnDisplayInfo& displayInfo,
                                      std::shared_ptr<Client::IDbPendConnection> connectionData,
                                      const std::string& senderName) {
  if (!Initialize(connectionData)) return;
  const auto title = CatalogueFormat(Text(displayInfo.DetailsTitleIn), senderName);
  // The title is fixed now, while the descriptions are read at each click. The body is a coroutine
  // only to fit the action type. Its captures live in the lambda object, not in the coroutine
  // frame, so a wait added here would first need them copied into locals.
  OnClick(detailsButton, [title, connectionData]() -> Platform::Task<> {
    AppManager::Popups()->Show<Popups::DescPopupScript>()->Initialize(
        title, Extensions::GetDescriptions(connectionData), Popups::EditRights::None);
    co_return;
  });
}

void PendConnViewScript::InitializeOut(const Data::PendConnDisplayInfo& displayInfo,
                                       std::shared_ptr<Client::IDbPendConnection> connectionData) {
  // Hidden before the early return below, so that a sent connection without details loses its
  // accept button too: only the receiving side can accept.
  SetShown(acceptButton, false);
  if (!Initialize(connectionData)) return;
  const auto title = Text(displayInfo.DetailsTitleOut);
  OnClick(detailsButton, [title, connectionData]() -> Platform::Task<> {
    AppManager::Popups()->Show<Popups::DescPopupScript>()->Initialize(
        title, Extensions::GetDescriptions(connectionData), Popups::EditRights::None);
    co_return;
  });
}

// Adds nothing when either id is missing or the catalogue has no text for the feature. With master
// id 158 and FeatureID 42, the entry for 158 is appended and 42 is not looked up.
void PendConnViewScript::AddFeature(std::string& text, const Data::PendConnDisplayInfo& displayInfo) const {
  const auto master = connection->FeatureMasterID();
  if (!master || !connection->FeatureID()) return;
  // The texts are keyed by the feature master id: a project invitation's FeatureID is the
  // project's key, not a feature.
  if (const auto found = displayInfo.FeatureAdditions.find(*master); found != displayInfo.FeatureAdditions.end())
    text += found->second;
}

// Takes its arguments by value because it waits for the hashtags. The text is collected in full
// and set once at the end, so a failure on the way leaves the card's text as it was. An
// organisation's card gets only the date line after the opening; the others also get the quoted
// message, reason, sphere and sub-spheres. otherRole is named only on received cards, as the
// author of the message.
Platform::Task<> PendConnViewScript::BuildText(std::string text, Data::PendConnDisplayInfo displayInfo,
                                               RolePtr otherRole, bool sentIn, bool org) {
  if (!org) {
    if (sentIn) text += ShortName(otherRole) + ": ";
    text += "\"" + Literal(Text(connection->WhyConnect())) + "\"\n";
    const auto reason = static_cast<Client::Tables::DbRelationReputationCategories::Keys>(connection->Reason());
    text += CatalogueFormat("{0}: {1}", Text(displayInfo.ReasonLabel), Platform::ToString(reason)) + "\n";
    std::string sphereName;
    const auto mainSphere = Extensions::GetMainSphere(*connection);
    try {
      sphereName = Text(AppManager::Spheres()->Item(mainSphere)->Name());
    } catch (const Platform::KeyNotFoundException&) {
      // A sphere the graph lacks (none set, or removed since) leaves the line without a name.
      Platform::Log::Warning(Platform::Format("The pending connection {0} names the sphere {1}, which is not loaded.",
                                              connection->RowID(), mainSphere));
    }
    text += CatalogueFormat("{0}: {1}", Text(displayInfo.SphereLabel), sphereName) + "\n";
    // A cast across to another interface of the same row. It gives null if the row's class does
    // not implement IDbSphereAssociated.
    auto sphereRow = std::dynamic_pointer_cast<Client::IDbSphereAssociated>(connection);
    const auto hashtags = co_await Extensions::GetSubSphereHashtags(std::move(sphereRow));
    text += CatalogueFormat("{0}: {1}", Text(displayInfo.SubSpheresLabel), Literal(hashtags)) + "\n";
  }
  text += CatalogueFormat("{0}: {1:d}", Text(displayInfo.DateLabel), connection->DateSent()) + "\n";
  if (infoText) infoText->SetText(text);
}

Platform::Task<> PendConnViewScript::Initialize(Data::PendConnDisplayInfo displayInfo,
                                                std::shared_ptr<DbRequestedConnectionsMaster> request, bool sentIn,
                                                bool org) {
  const auto client = AppManager::Database()->Client();
  // Refreshed first, since the party ids, details and texts below are all read from this row.
  co_await client->Update(request, 0);
  const auto members = AppManager::Members();
  RolePtr other;
  std::string declineTitle;
  std::string declineText;
  std::string opening;
  // The other party is whoever the signed-in member is not: the requester of a received request,
  // the requestee of a sent one. The org flag changes only the decline text of received requests
  // here.
  if (sentIn) {
    other = co_await members->GetRole(request->RequesterMRID());
    InitializeIn(displayInfo, request, Literal(Extensions::GetShortName(*other)));
    declineTitle = Text(displayInfo.DeclineTitleIn);
    declineText = Text(org ? displayInfo.DeclineTextReqOrgIn : displayInfo.DeclineTextIn);
    opening = Text(displayInfo.StartReqIn);
    // The handler holds a plain this. AcceptRequest, like the other flows that use the card, takes
    // a shared pointer to the script before its first wait, which keeps the script in memory until
    // the flow ends.
    OnClick(acceptButton, [this, request] { return AcceptRequest(request); });
  } else {
    other = co_await members->GetRole(request->RequesteeMRID());
    InitializeOut(displayInfo, request);
    declineTitle = Text(displayInfo.DeclineTitleOut);
    declineText = Text(displayInfo.DeclineTextOut);
    opening = Text(displayInfo.StartReqOut);
  }
  bool opensProfile = true;
  // Only sent requests are checked. For an account that is not Active the opening chosen above is
  // replaced, and the photo is still shown but does not react to clicks.
  if (!sentIn) {
    const auto data = co_await Extensions::GetData(*other);
    if (data->Status() != DbStatusMasterKeys::Active) {
      // Not a member yet (a device contact invited by e-mail): no profile to open.
      SetShown(profileButton, false);
      opening = Text(displayInfo.StartReqContact);
      opensProfile = false;
    }
  }
  SetPhoto(0, other, opensProfile);
  if (opensProfile) OnClick(profileButton, [other] { return LoadProfile(other); });

  const auto declineName = FullName(other);
  const auto declineWith = CatalogueFormat(declineText, declineName);
  OnClick(declineButton, [this, declineTitle, declineWith] { return Decline(declineTitle, declineWith); });

  // The order makes the layout: the opening sentence, the feature addition on the same line, then
  // a line break before the details from BuildText.
  std::string text = CatalogueFormat(opening, declineName);
  AddFeature(text, displayInfo);
  text += "\n";
  // displayInfo is moved away here, so nothing after this call may read it.
  co_await BuildText(std::move(text), std::move(displayInfo), other, sentIn, org);
}

Platform::Task<> PendConnViewScript::Initialize(Data::PendConnDisplayInfo displayInfo,
                                                std::shared_ptr<DbSuggestedConnectionsMaster> suggestion, bool sentIn,
                                                bool org) {
  const auto client = AppManager::Database()->Client();
  co_await client->Update(suggestion, 0);
  const auto members = AppManager::Members();
  const auto me = members->Current();
  const auto myID = me->MemberRoleID();
  std::string text;
  RolePtr first;
  RolePtr second;
  // On a received suggestion, first is the suggester and second the other suggested member; on a
  // sent one they are the two suggested members. The name above the message, the photos and the
  // profile button all depend on this order.
  if (sentIn) {
    first = co_await members->GetRole(suggestion->SuggesterMRID());
    second = co_await members->GetRole(Extensions::GetOtherMember(*suggestion, myID));
    const auto firstName = FullName(first);
    const auto secondName = FullName(second);
    InitializeIn(displayInfo, suggestion, ShortName(first));
    OnClick(profileButton, [second] { return LoadProfile(second); });
    std::string declineText;
    // Only an organisation's card without a feature uses the texts with three names. A feature
    // takes precedence over org, so an organisation's card with a feature goes to the other
    // branch.
    if (!hasFeature && org) {
      declineText = CatalogueFormat(Text(displayInfo.DeclineTextSugOrgIn), firstName, secondName);
      text = CatalogueFormat(Text(displayInfo.StartSugOrgIn), firstName, secondName, ShortName(me));
    } else {
      declineText = CatalogueFormat(Text(displayInfo.DeclineTextIn), secondName);
      // A feature selects the other-organisation text by itself, and the short-circuit then skips
      // the account lookup.
      const bool otherOrg = hasFeature || co_await IsOrg(second);
      text = CatalogueFormat(Text(otherOrg ? displayInfo.StartSugOtherOrgIn : displayInfo.StartSugIn), firstName,
                             secondName);
    }
    AddFeature(text, displayInfo);
    const auto declineTitle = Text(displayInfo.DeclineTitleIn);
    OnClick(declineButton, [this, declineTitle, declineText] { return Decline(declineTitle, declineText); });

    // The signed-in role's own answer decides whether accepting is still possible. The ids are
    // compared in order and the first match counts. A role that is none of the three ends the task
    // with an exception, after the profile and decline handlers were attached.
    DbStatusMasterKeys myStatus;
    if (myID == suggestion->SuggesterMRID())
      myStatus = suggestion->SuggesterStatus();
    else if (myID == suggestion->Suggestee1MRID())
      myStatus = suggestion->Suggestee1Status();
    else if (myID == suggestion->Suggestee2MRID())
      myStatus = suggestion->Suggestee2Status();
    else
      throw Platform::ArgumentException(
          "Tried to access the current member's status in a connection they are not involved in.", "connectionData");
    // Sent means this member has not answered yet. With any other status the button goes and the
    // text says that second is awaited; declining stays possible.
    if (myStatus == DbStatusMasterKeys::Sent) {
      OnClick(acceptButton, [this, suggestion] { return AcceptSuggestion(suggestion); });
    } else {
      SetShown(acceptButton, false);
      text += CatalogueFormat(Text(displayInfo.WaitingLabel), ShortName(second));
    }
  } else {
    first = co_await members->GetRole(suggestion->Suggestee1MRID());
    second = co_await members->GetRole(suggestion->Suggestee2MRID());
    InitializeOut(displayInfo, suggestion);
    // The sender of a suggestion can only look: InitializeOut has already hidden the accept
    // button, and the two photos still open the profiles.
    SetShown(profileButton, false);
    SetShown(declineButton, false);
    // The organisation, if one, is shown second.
    if (!hasFeature && co_await IsOrg(first)) std::swap(first, second);
    // Evaluated after the swap. With an organisation first and a person second, the two trade
    // places and this is true. Two organisations trade places as well, with the same result; two
    // persons stay put and give false.
    const bool otherOrg = hasFeature || co_await IsOrg(second);
    text = CatalogueFormat(Text(otherOrg ? displayInfo.StartSugOtherOrgOut : displayInfo.StartSugOut), FullName(first),
                           FullName(second));
    AddFeature(text, displayInfo);
  }
  text += "\n";
  // Here first is the suggester on a received card, so the message is shown under that name. The
  // photos follow only after the text is complete, in the same order as the names.
  co_await BuildText(std::move(text), std::move(displayInfo), first, sentIn, org);
  SetPhoto(0, first, true);
  SetPhoto(1, second, true);
}

// The click flows keep the card's script alive across their waits and stop once the card has gone
// (the screen may change while the member answers or the service works).
Platform::Task<> PendConnViewScript::AcceptRequest(std::shared_ptr<DbRequestedConnectionsMaster> request) {
  // Keeps the script's memory valid, but not its card: the object can still be destroyed during
  // the wait. That is why Exists is checked separately before going on.
  const auto alive = shared_from_this();
  co_await AppManager::Popups()->ShowLoading(Extensions::Accept(request), true);
  if (!Exists()) co_return;
  co_await HandleConnectionAccepted(request);
}

Platform::Task<> PendConnViewScript::AcceptSuggestion(std::shared_ptr<DbSuggestedConnectionsMaster> suggestion) {
  const auto alive = shared_from_this();
  const auto myID = AppManager::Members()->Current()->MemberRoleID();
  // False means that this acceptance did not complete the connection. The card then stays, and
  // only its accept button is hidden so that the member cannot answer twice.
  const bool connected = co_await AppManager::Popups()->ShowLoading(Extensions::Accept(suggestion, myID), true);
  if (!Exists()) co_return;
  if (connected)
    co_await HandleConnectionAccepted(suggestion);
  else
    SetShown(acceptButton, false);
}

Platform::Task<> PendConnViewScript::HandleConnectionAccepted(
    std::shared_ptr<Client::IDbPendConnection> connectionData) {
  const auto alive = shared_from_this();
  // hasFeature guarantees that FeatureID has a value, which the row lookup below dereferences.
  // Other features, and connections without one, fall through to the removal of the card.
  if (hasFeature && connectionData->FeatureMasterID() == ProjectInvitationFeature) {
    const auto client = AppManager::Database()->Client();
    // The indicator stays up while the project screen loads.
    const auto project = co_await AppManager::Popups()->ShowLoading(
        client->GetRow<Client::Tables::DbProjectMaster>(*connectionData->FeatureID(), true), false);
    std::vector<Data::Arg> args{Data::Arg(project)};
    co_await AppManager::Screens()->LoadScreen(ScreenName::LWProject, std::move(args));
    co_return;
  }
  // Destroys the whole card object with its buttons and text, not just this script.
  Platform::Destroy(Owner());
}

// Serves both the refusal of a received connection and the withdrawal of a sent one; only the
// title and text differ. Answering no changes nothing.
Platform::Task<> PendConnViewScript::Decline(std::string title, std::string text) {
  const auto alive = shared_from_this();
  const bool yes = co_await AppManager::Popups()->GetConfirm(title, text);
  if (!yes || !Exists()) co_return;
  const auto canceller = AppManager::Members()->Current()->MemberRoleID();
  co_await AppManager::Popups()->ShowLoading(Extensions::Cancel(connection, canceller), true);
  // Checked again because the card may have gone while the service worked. The cancellation is
  // done by then, so the notification appears either way.
  if (Exists()) Platform::Destroy(Owner());
  const std::string done = "Cancel successful";
  AppManager::Popups()->Show<Popups::NotificationPopupScript>()->Initialize(done);
}

// Static and independent of the card: its handlers capture only the role, so the profile still
// opens if the card disappears during the wait. The result pairs the signed-in role with the one
// shown, and the profile screen receives it as its single argument.
Platform::Task<> PendConnViewScript::LoadProfile(RolePtr role) {
  const auto result = co_await Data::ResultWithConnection::Create(AppManager::Members()->Current(), role);
  std::vector<Data::Arg> args{Data::Arg(result)};
  co_await AppManager::Screens()->LoadScreen(ScreenName::MemberProfile, std::move(args));
}

namespace {

// from and to are opposite corners as fractions of the card. The label is a child that fills the
// box, so hiding the button's object hides it too.
std::shared_ptr<Platform::Button> CardButton(const std::string& name, const std::shared_ptr<Platform::GameObject>& card,
                                             Platform::Vector2 from, Platform::Vector2 to, const std::string& label) {
  const auto box = AnchoredChild(name, card, from, to);
  const auto image = box->AddComponent<Platform::Image>();
  image->SetColor(Palette::Accent);
  const auto button = box->AddComponent<Platform::Button>();
  button->SetTargetGraphic(image);
  const auto text = AnchoredChild("Label", box, {0, 0}, {1, 1})->AddComponent<KVText>();
  text->SetColor(Palette::Ink);
  text->SetFontSize(24);
  text->SetText(label);
  return button;
}

// The image sits on a child and is made the target graphic, because that is where SetPhoto looks
// for it. Until a photo arrives, the backdrop colour shows.
std::shared_ptr<Platform::Button> PhotoButton(const std::string& name, const std::shared_ptr<Platform::GameObject>& card,
                                              Platform::Vector2 from, Platform::Vector2 to) {
  const auto box = AnchoredChild(name, card, from, to);
  const auto image = AnchoredChild("Image", box, {0, 0}, {1, 1})->AddComponent<Platform::Image>();
  image->SetColor(Palette::Backdrop);
  const auto button = box->AddComponent<Platform::Button>();
  button->SetTargetGraphic(image);
  return button;
}

}  // namespace

// Returns a card with its parts but no connection or handlers; a public Initialize has to follow
// before the buttons do anything.
std::shared_ptr<PendConnViewScript> BuildPendConnView(const std::shared_ptr<Platform::GameObject>& parent,
                                                      PendConnViewVariant variant) {
  const bool suggestion = variant == PendConnViewVariant::Suggestion || variant == PendConnViewVariant::SuggestionOrg;
  const bool org = variant == PendConnViewVariant::RequestOrg || variant == PendConnViewVariant::SuggestionOrg;
  const auto card = Platform::GameObject::Create("PendConnView", parent);
  const auto script = card->AddComponent<PendConnViewScript>();
  // The text starts to the right of the last photo: Photo0 ends at 0.16, so a request's text
  // begins at 0.18, while a suggestion's begins at 0.3, where Photo1 ends.
  const float photoRight = suggestion ? 0.3f : 0.18f;
  script->photos.push_back(PhotoButton("Photo0", card, {0.02f, 0.35f}, {0.16f, 0.95f}));
  if (suggestion) script->photos.push_back(PhotoButton("Photo1", card, {0.17f, 0.35f}, {0.3f, 0.95f}));
  // The organisation variants lower the bottom edge from 0.3 to 0.2, just above the buttons, which
  // end at 0.18.
  const auto text = AnchoredChild("InfoText", card, {photoRight, org ? 0.2f : 0.3f}, {0.98f, 0.95f});
  script->infoText = text->AddComponent<KVText>();
  script->infoText->SetColor(Palette::Ink);
  script->infoText->SetFontSize(22);
  // Needed for the literal spans around names and messages, which are rich text themselves.
  script->infoText->SetRichText(true);
  script->declineButton = CardButton("Decline", card, {0.02f, 0.02f}, {0.24f, 0.18f}, "Decline");
  script->acceptButton = CardButton("Accept", card, {0.26f, 0.02f}, {0.48f, 0.18f}, "Accept");
  script->profileButton = CardButton("Profile", card, {0.5f, 0.02f}, {0.72f, 0.18f}, "Profile");
  script->detailsButton = CardButton("Details", card, {0.74f, 0.02f}, {0.98f, 0.18f}, "Details");
  return script;
}

}  // namespace Kelvora::App::UI::LC

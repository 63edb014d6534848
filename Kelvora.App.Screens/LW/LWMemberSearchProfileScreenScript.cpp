/*
 * Prepares and sends a project invitation to either a found member or a device contact, whichever
 * argument 2 holds. OnScreenLoaded takes over the arguments, wires the fields and fills empty
 * texts from templates, whose tags FillTags resolves through ReplaceValue. Field changes write
 * into the shared connection and call UpdateValidity, which alone decides whether the send button
 * shows. Saving roles runs RefillMessage, and a click runs Send, guarded by sending_. Coroutines
 * hold the screen weakly and stop if it has gone after a wait, while tag replacement works from
 * its own TagSource.
 */
#include "Kelvora.App.Screens/LW/LWMemberSearchProfileScreenScript.h"

#include <map>
#include <optional>
#include <utility>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/PendConnectionType.h"
#include "Kelvora.App/Data/SendDisplayInfo.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbCountryMaster.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbStateMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::Screens::LW {

using Client::Tables::DbCountryMaster;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbRoleMaster;
using Client::Tables::DbStateMaster;
using Data::TryResult;

// What the tags read, copied on the main thread so that the replacement may run on a worker.
struct LWMemberSearchProfileScreenScript::TagSource {
  // Only the pointers are copied: the rows and the role list stay alive after OnDestroy resets the
  // screen's own pointers, but they are the same objects the screen uses.
  std::shared_ptr<DbProjectMaster> project;
  // Null for an invited contact, just as contact is null for an invited member.
  std::shared_ptr<DbMemberRoleMaster> role;
  std::shared_ptr<Data::DeviceContact> contact;
  std::shared_ptr<RoleList> roles;
  // The sender, read by the From tags; when null, each of them gives an empty text.
  std::shared_ptr<DbMemberRoleMaster> current;
};

namespace {

constexpr const char* kNL = LWMemberSearchProfileScreenScript::NewLine;

// Puts the separator between parts only: "A" and "B" with ", " give "A, B", a single part stays as
// it is, and no parts give an empty text.
std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

// The row of that key when it is there and active; none (with a warning) otherwise.
template <typename T>
Platform::Task<std::shared_ptr<T>> ActiveRowOrNone(std::int64_t key, std::string what) {
  const auto client = AppManager::Database()->Client();
  std::shared_ptr<T> row;
  try {
    auto reading = client->template GetRow<T>(key, true);
    row = co_await Platform::ReleaseContext(std::move(reading));
    // Checked inside the try so that an inactive row is handled like a missing key. Exceptions of
    // other types still reach the caller.
    Extensions::CheckActive(*row);
  } catch (const Platform::KeyNotFoundException&) {
    // When the check fails, row already holds the inactive row, so it has to be cleared here.
    row.reset();
  }
  if (!row) Platform::Log::Warning(Platform::Format("The {0} {1} is missing or inactive; it is left out.", what, key));
  co_return row;
}

// The names of the active roles of those ids, read together, in list order.
Platform::Task<std::vector<std::string>> RoleNames(std::vector<std::int64_t> ids) {
  std::vector<Platform::Task<std::shared_ptr<DbRoleMaster>>> reads;
  reads.reserve(ids.size());
  // Each read is started before the first wait, so the roles load side by side instead of one
  // after another.
  for (const auto id : ids) reads.push_back(ActiveRowOrNone<DbRoleMaster>(id, "role"));
  auto all = Platform::WhenAll(std::move(reads));
  const auto rows = co_await Platform::ReleaseContext(std::move(all));
  std::vector<std::string> names;
  for (const auto& row : rows) {
    // A role that was left out leaves no gap: three ids with the second inactive give two names.
    // An active role without a name still adds an empty entry.
    if (row) names.push_back(row->Name().value_or(""));
  }
  co_return names;
}

// A missing or empty text gives nothing at all, so an unset description leaves no blank line in
// the message.
std::string WithLineBreak(const std::optional<std::string>& text) {
  return !text || text->empty() ? std::string() : Platform::Format("{0}{1}", *text, kNL);
}

}  // namespace

Platform::Task<> LWMemberSearchProfileScreenScript::OnScreenLoaded(const Data::Args& data) {
  const auto self = Self();
  const auto returnData = Owner()->AddComponent<UI::ReturnDataScript>();
  project = Extensions::Extract<std::shared_ptr<DbProjectMaster>>(data, 0);
  connection = Extensions::Extract<std::shared_ptr<Client::IDbPendConnection>>(data, 1);
  // Argument 2 is tried as a member result first and read as a contact otherwise. The reset makes
  // memberResult null in the contact case, and the rest of the class tells the two cases apart by
  // it.
  if (!Extensions::TryExtract(data, memberResult, 2) || !memberResult) {
    memberResult.reset();
    contact = Extensions::Extract<std::shared_ptr<Data::DeviceContact>>(data, 2);
  }
  // The order mirrors the arguments read in this method, with roles at index 3 in both cases and
  // the member and role at 4 and 5 for a member only. The fields are read when the data is asked
  // for, so the current values are returned.
  returnData->SetReturnData([self]() -> std::vector<Data::Arg> {
    const auto screen = self.lock();
    if (!screen) return {};
    if (screen->memberResult) {
      return {screen->project, screen->connection, screen->memberResult, screen->roles, screen->member, screen->role};
    }
    return {screen->project, screen->connection, screen->contact, screen->roles};
  });
  // A first visit brings no roles. The empty list lets Send and the roles display work without a
  // null check, and it keeps the send button hidden until a role is added.
  if (!Extensions::TryExtract(data, roles, 3) || !roles) roles = std::make_shared<RoleList>();

  std::shared_ptr<DbMemberData> account;
  // An account at index 4 means the screen is being restored: member and role come from the
  // arguments without new reads, and the connection keeps its texts. Only a member result can take
  // this path.
  if (memberResult && Extensions::TryExtract(data, account, 4) && account) {
    member = account;
    role = Extensions::Extract<std::shared_ptr<DbMemberRoleMaster>>(data, 5);
  } else {
    if (memberResult) {
      const auto members = AppManager::Members();
      auto readingAccount = members->GetData(DbMemberRoleMaster::GetMember(memberResult->ID()));
      account = co_await std::move(readingAccount);
      if (self.expired()) co_return;
      auto readingRole = members->GetRole(memberResult->ID());
      auto shown = co_await std::move(readingRole);
      if (self.expired()) co_return;
      // Both fields are set together after both reads. Return data taken earlier holds a null
      // member, which sends a reload through this branch again.
      member = std::move(account);
      role = std::move(shown);
    }
    // A new invitee: both texts come from their templates below.
    connection->SetWhyConnect(std::string());
    connection->SetAdditionalDetails(std::string());
  }

  // Only a member who may add to the project's members list may send an invitation.
  auto asking = Extensions::GetPermissions(project->ProjectMembersList());
  const auto memberFlags = co_await std::move(asking);
  if (self.expired()) co_return;
  // Stored because UpdateValidity runs inside event handlers, which cannot wait for the permission
  // to be read.
  canAddMembers_ = Client::HasFlag(memberFlags, Client::PermissionsFlags::Add);

  if (projectNameText) {
    if (const auto button = projectNameText->GetComponentInParent<Platform::Button>()) {
      // The handler captures the weak pointer, so the subscription does not keep the screen alive;
      // tokens_ holds it until OnDestroy.
      tokens_.push_back(button->OnClick().Subscribe([self] {
        const auto screen = self.lock();
        if (!screen) return;
        Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWProject, {Data::Arg(screen->project)}));
      }));
    }
    projectNameText->SetText(UI::KVText::Literal(project->Name().value_or("")));
  }

  if (options) {
    options->Initialize(connection);
    // Subscribed before the fields are filled, so a change raised by the filling is not missed.
    tokens_.push_back(options->OnChanged().Subscribe([self](bool complete) {
      if (const auto screen = self.lock()) screen->UpdateValidity(complete);
    }));
    options->UpdateFieldsFromData();
  }

  if (memberResult) {
    if (memberDisplay) memberDisplay->Initialize(memberDisplay, memberResult);
    if (contactDisplay) contactDisplay->Owner()->SetActive(false);
    if (detailsBox) {
      // A search result may carry no connection state; the details box then gets a default one.
      const auto state = memberResult->Connection() ? *memberResult->Connection() : Data::ConnectionStatusData{};
      auto boxing = detailsBox->Initialize(role, state);
      co_await std::move(boxing);
      if (self.expired()) co_return;
    }
    AppManager::Screens()->SetScreenTitle(UI::KVText::Literal(Extensions::GetShortName(*role)), true);
  } else {
    if (memberDisplay) memberDisplay->Initialize(memberDisplay);
    if (contactDisplay) contactDisplay->Initialize(contactDisplay, contact);
    // A contact has no role to show details of, so the whole box is hidden.
    if (detailsBox) detailsBox->Owner()->SetActive(false);
    AppManager::Screens()->SetScreenTitle(UI::KVText::Literal(contact->FirstName), true);
  }

  auto region = ShowRegion(self);
  co_await std::move(region);
  if (self.expired()) co_return;

  if (rolesDisplay) {
    rolesDisplay->Initialize(project, roles);
    // A message written before roles were chosen can still hold the Roles tag, so each save runs
    // the replacement again.
    tokens_.push_back(rolesDisplay->OnSave().Subscribe([self] { Platform::Forget(RefillMessage(self)); }));
    auto displaying = rolesDisplay->Display();
    co_await std::move(displaying);
    if (self.expired()) co_return;
  }

  if (messageField) {
    // The text goes straight into the connection that Send passes on, so nothing has to be
    // collected from the field when sending.
    tokens_.push_back(messageField->OnChangedPostVal().Subscribe([self](const std::string& text) {
      if (const auto screen = self.lock()) screen->connection->SetAdditionalDetails(text);
    }));
    tokens_.push_back(messageField->OnValidityChanged().Subscribe([self](bool valid) {
      if (const auto screen = self.lock()) screen->UpdateValidity(valid);
    }));
  }

  // The templates are the field rows' "Template" texts (the rows the fields themselves read).
  const auto templateOf = [](const std::shared_ptr<UI::KVInputField>& field) -> Platform::Task<std::optional<std::string>> {
    // Each missing piece gives no template: the field, its FieldScript, the row, its JSON or the
    // Template entry. The callers then leave the field untouched.
    if (!field) co_return std::nullopt;
    const auto script = field->Owner()->GetComponent<UI::FieldScript>();
    if (!script) co_return std::nullopt;
    auto reading = script->GetField();
    const auto row = co_await std::move(reading);
    if (!row || !row->JsonValue() || row->JsonValue()->empty()) co_return std::nullopt;
    const auto texts = row->GetJsonValue<std::map<UI::KVInputField::DbKey, std::string>>();
    const auto found = texts.find(UI::KVInputField::DbKey::Template);
    if (found == texts.end()) co_return std::nullopt;
    co_return found->second;
  };

  const auto why = options ? options->WhyConnectField() : nullptr;
  // Only an empty text is filled, so a reason brought back with a restored invitation is not
  // replaced by the template.
  if (why && connection->WhyConnect().value_or("").empty()) {
    auto reading = templateOf(why);
    const auto whyTemplate = co_await std::move(reading);
    if (self.expired()) co_return;
    if (whyTemplate) {
      auto filling = FillTags(*whyTemplate);
      const auto text = co_await std::move(filling);
      if (self.expired()) co_return;
      why->SetText(text);
    }
  }

  if (messageField) {
    // Details already on the connection win over the template and are shown as they are, without
    // tag replacement.
    const auto details = connection->AdditionalDetails().value_or("");
    if (details.empty()) {
      auto reading = templateOf(messageField);
      const auto messageTemplate = co_await std::move(reading);
      if (self.expired()) co_return;
      if (messageTemplate) {
        auto filling = FillTags(*messageTemplate);
        const auto text = co_await std::move(filling);
        if (self.expired()) co_return;
        messageField->SetText(text);
      }
    } else {
      messageField->SetText(details);
    }
  }

  if (sendButton) {
    tokens_.push_back(sendButton->OnClick().Subscribe([self] {
      if (const auto screen = self.lock()) screen->OnSendClicked();
    }));
  }
  // Runs last, once the permission, roles and fields are in place, to set the button's first
  // state.
  UpdateValidity(true);
}

// Shows city, state and country of the first active address. The line is hidden when the role, an
// address, the state or the country is missing.
Platform::Task<> LWMemberSearchProfileScreenScript::ShowRegion(std::weak_ptr<LWMemberSearchProfileScreenScript> self) {
  std::shared_ptr<DbMemberRoleMaster> shown;
  {
    // The block releases the screen before the first wait, so the reads do not keep it alive;
    // shown keeps the role row for them.
    const auto screen = self.lock();
    if (!screen) co_return;
    shown = screen->role;
    if (!shown || !screen->regionText) {
      screen->HideRegion();
      co_return;
    }
  }
  auto reading = shown->MemberAddressesList()->TypedGetActive();
  const auto addresses = co_await std::move(reading);
  if (self.expired()) co_return;
  if (addresses.empty()) {
    if (const auto screen = self.lock()) screen->HideRegion();
    co_return;
  }
  const auto address = addresses.front();
  auto readingState = ActiveRowOrNone<DbStateMaster>(address->State(), "state");
  const auto state = co_await std::move(readingState);
  if (self.expired()) co_return;
  std::shared_ptr<DbCountryMaster> country;
  // The country is read only when the state was found, because without a state the line is hidden
  // anyway.
  if (state) {
    auto readingCountry = ActiveRowOrNone<DbCountryMaster>(address->Country(), "country");
    country = co_await std::move(readingCountry);
  }
  const auto screen = self.lock();
  if (!screen) co_return;
  if (!state || !country) {
    screen->HideRegion();
    co_return;
  }
  // A missing city only leaves its place empty, whereas a missing state or country has already
  // hidden the line.
  screen->regionText->SetText(Platform::Format(RegionFormat, UI::KVText::Literal(address->City().value_or("")),
                                               UI::KVText::Literal(state->Name().value_or("")),
                                               UI::KVText::Literal(country->ISO3Abbrev().value_or(""))));
}

void LWMemberSearchProfileScreenScript::HideRegion() {
  if (!regionText) return;
  // The parent is hidden rather than the text, so whatever stands beside the text in the same row
  // disappears with it.
  if (const auto parent = regionText->Owner()->Parent()) parent->SetActive(false);
}

// The argument is only the caller's own verdict; the other conditions are read afresh, so one
// valid field cannot show the button alone. With complete options, a valid message and the
// permission but zero roles it stays hidden, and saving one role shows it. A missing options panel
// or message field also keeps it hidden.
void LWMemberSearchProfileScreenScript::UpdateValidity(bool valid) {
  if (!sendButton) return;
  const bool complete = options && options->Complete();
  const bool messageValid = messageField && messageField->IsValid();
  const bool anyRole = roles && roles->Count() > 0;
  sendButton->Owner()->SetActive(valid && complete && messageValid && anyRole && canAddMembers_);
}

// Must be called on the main thread, since it reads the screen's fields and the current member.
std::shared_ptr<LWMemberSearchProfileScreenScript::TagSource> LWMemberSearchProfileScreenScript::MakeTagSource() const {
  auto source = std::make_shared<TagSource>();
  source->project = project;
  source->role = role;
  source->contact = contact;
  source->roles = roles;
  source->current = AppManager::Members()->Current();
  return source;
}

Platform::Task<std::string> LWMemberSearchProfileScreenScript::FillTags(std::string text) const {
  // The source is made before the replacement starts and is captured instead of the screen, so the
  // callback never touches screen fields from a worker.
  auto source = MakeTagSource();
  return Utilities::ReplaceTags(std::move(text), [source](const TagMatch& match, const std::vector<std::string>& values) {
    return ReplaceValue(source, match, values);
  });
}

Platform::Task<TryResult<std::string>> LWMemberSearchProfileScreenScript::GetReplaceValue(
    const TagMatch& match, const std::vector<std::string>& additionalValues) {
  // Gives outside callers the same tags as FillTags, with a fresh source for each call.
  return ReplaceValue(MakeTagSource(), match, additionalValues);
}

// Finds the text for one tag by its name. The parameters are taken by value because the coroutine
// frame must own them: references could dangle after the first wait. Returning false means there
// is no value, as for an unknown name or missing labels, while an empty string is a real, empty
// value.
Platform::Task<TryResult<std::string>> LWMemberSearchProfileScreenScript::ReplaceValue(std::shared_ptr<TagSource> source,
                                                                                      TagMatch match,
                                                                                      std::vector<std::string> values) {
  const auto& project = *source->project;
  const auto& name = match.Name;

  if (name == "ToNickname") {
    std::string shortName = source->role ? Extensions::GetShortName(*source->role) : std::string();
    // The contact's first name steps in when there is no role or its short name is empty.
    if (shortName.empty() && source->contact) shortName = source->contact->FirstName;
    co_return shortName;
  }
  if (name == "ProjectReason") {
    co_return Platform::ToString(static_cast<Client::Tables::DbRelationReputationCategories::Keys>(project.Reason()));
  }
  if (name == "ProjectName") co_return project.Name().value_or("");
  if (name == "ProjectShortDesc") co_return WithLineBreak(project.ShortDesc());
  if (name == "ProjectLongDesc") co_return WithLineBreak(project.LongDesc());
  if (name == "ProjectSpheres") {
    // The ids are copied before the switch to the main thread, and a project without a sphere list
    // counts as having none.
    const auto ids = project.SphereList() ? project.SphereList()->Snapshot() : std::vector<std::int64_t>{};
    // The sphere graph is the main thread's.
    co_await Extensions::OnMainThread{};
    std::vector<std::string> names;
    for (const auto id : ids) {
      // The try is inside the loop, so an unknown sphere costs only its own name and the others
      // are still listed.
      try {
        names.push_back(AppManager::Spheres()->Item(id)->Name().value_or(""));
      } catch (const Platform::KeyNotFoundException&) {
        Platform::Log::Warning(Platform::Format("The project's sphere {0} is not in the sphere graph; it is left out.", id));
      }
    }
    co_return Join(names, kNL);
  }
  if (name == "Roles") {
    const auto ids = source->roles ? source->roles->Snapshot() : std::vector<std::int64_t>{};
    // Giving back the tag's own text leaves it in the message, where RefillMessage can find it
    // after roles are saved.
    if (ids.empty()) co_return match.Value;  // kept until roles are chosen
    auto reading = RoleNames(ids);
    const auto names = co_await std::move(reading);
    co_return Join(names, kNL);
  }
  if (name == "ProjectDeliverables") {
    // The tag's extra values are labels: the first for the start date, the second for the due
    // date.
    if (values.empty()) co_return false;
    auto sorting = Extensions::Sort(source->project->ProjectDeliverablesList()->TypedGetActive());
    const auto deliverables = co_await Platform::ReleaseContext(std::move(sorting));
    std::string text;
    for (const auto& deliverable : deliverables) {
      const auto start = deliverable->TargetStartDate();
      const auto due = deliverable->TargetDueDate();
      // The second label is needed only if a deliverable has a due date; with one label, a list
      // that has just start dates still works. Otherwise the whole tag gives no value, whatever
      // was built so far.
      if (due && values.size() < 2) co_return false;
      text += Extensions::GetNumberedName(*deliverable);
      // With the labels "Start" and "Due", both dates give " (Start: ..., Due: ...)", a due date
      // alone gives " (Due: ...)", and no dates give no parentheses.
      if (start || due) {
        text += " (";
        if (start) {
          text += Platform::Format("{0}: {1:d}", values[0], *start);
          if (due) text += ", ";
        }
        if (due) text += Platform::Format("{0}: {1:d}", values[1], *due);
        text += ")";
      }
      text += kNL;
      const auto shortDesc = deliverable->ShortDesc().value_or("");
      // The description goes on its own line, indented by four spaces under the deliverable's
      // name.
      if (!shortDesc.empty()) text += Platform::Format("    {0}{1}", shortDesc, kNL);
    }
    co_return text;
  }
  if (name == "ProjectMission") {
    if (values.empty()) co_return false;
    // The label is written even when the project has no mission text.
    co_return Platform::Format("{0}:{1}{2}", values[0], kNL, project.Mission().value_or(""));
  }
  if (name == "ProjectValues") {
    if (values.empty()) co_return false;
    const auto text = project.ProjectValues().value_or("");
    // Unlike the mission, an empty text drops its label and line breaks too.
    if (text.empty()) co_return std::string();
    co_return Platform::Format("{0}{1}:{2}{3}{4}", kNL, values[0], kNL, text, kNL);
  }
  if (name == "FromFullName") co_return source->current ? Extensions::GetFullName(*source->current) : std::string();
  if (name == "FromRoles") {
    if (!source->current) co_return std::string();
    // The sender's roles are those of their membership in this project, so the membership has to
    // be found first.
    auto finding = Extensions::GetMember(project, source->current->MemberRoleID());
    const auto membership = co_await Platform::ReleaseContext(std::move(finding));
    // A sender who is not among the project's members, or has no role list there, gives an empty
    // text.
    if (!membership || !membership->RoleIDList()) co_return std::string();
    auto reading = RoleNames(membership->RoleIDList()->Snapshot());
    const auto names = co_await std::move(reading);
    // These names share one line, while the invitee's roles are listed one per line.
    co_return Join(names, ", ");
  }
  if (name == "FromEmail") co_return source->current ? source->current->Email().value_or("") : std::string();
  co_return false;
}

// Replaces the tags still present in the message after roles were saved. It starts from the
// field's current text and not from the template, so what the member has typed is kept.
Platform::Task<> LWMemberSearchProfileScreenScript::RefillMessage(std::weak_ptr<LWMemberSearchProfileScreenScript> self) {
  std::optional<Platform::Task<std::string>> filling;
  {
    const auto screen = self.lock();
    if (!screen) co_return;
    // The replacement is started while the screen is held, and the block then lets go of the
    // screen before the wait.
    if (screen->messageField) filling.emplace(screen->FillTags(screen->messageField->Text()));
  }
  if (filling) {
    const auto text = co_await std::move(*filling);
    const auto screen = self.lock();
    if (!screen) co_return;
    screen->messageField->SetText(text);
  }
  // Done even without a message field, because the number of roles may have changed and the button
  // depends on it.
  if (const auto screen = self.lock()) screen->UpdateValidity(true);
}

void LWMemberSearchProfileScreenScript::OnSendClicked() {
  // The flag is set before the task starts, so a second tap during the request does nothing.
  if (sending_) return;
  sending_ = true;
  Platform::Forget(Send(Self()));
}

Platform::Task<> LWMemberSearchProfileScreenScript::Send(std::weak_ptr<LWMemberSearchProfileScreenScript> self) {
  // The request and the field are taken out of the block below, so the screen is not kept alive
  // while the request runs.
  std::optional<Platform::Task<>> inviting;
  std::shared_ptr<UI::FieldScript> field;
  {
    const auto screen = self.lock();
    if (!screen) co_return;
    // A member is invited by the id of their role, a contact by its temporary id, as it has no
    // role row.
    const auto inviteeID = screen->role ? screen->role->MemberRoleID() : screen->contact->TempMemberRoleID();
    field = screen->sendDisplayInfoField;
    inviting.emplace(AppManager::Popups()->ShowLoading(
        AppManager::Projects()->InviteMember(screen->project, inviteeID, screen->connection, screen->roles->Snapshot()),
        true));
  }
  try {
    co_await std::move(*inviting);
  } catch (...) {
    // Only a failure clears the flag, so the member can try again. After a success it stays set,
    // and the same invitation is not sent twice from this screen. The exception is passed on to
    // whoever observes the task.
    if (const auto screen = self.lock()) screen->sending_ = false;
    throw;
  }
  // The invitation has been sent by now; without the field only the closing message and its way
  // back are skipped.
  if (self.expired() || !field) co_return;

  auto reading = field->GetField();
  const auto row = co_await std::move(reading);
  if (self.expired()) co_return;
  const auto texts = row->GetJsonValue<Data::SendDisplayInfo>();
  auto popup = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  // Going back is handed to the popup as its callback, so the screen stays in place until the
  // popup runs it.
  popup->Initialize(texts.MessageTitle().value_or(""), texts.GetMessage(Data::PendConnectionType::Invite, 1),
                    [] { Platform::Forget(AppManager::Screens()->GoBack()); });
}

void LWMemberSearchProfileScreenScript::OnDestroy() {
  // Subscriptions end first, so no handler can run on the fields that are reset after them.
  tokens_.clear();
  project.reset();
  connection.reset();
  memberResult.reset();
  contact.reset();
  member.reset();
  role.reset();
  roles.reset();
  Platform::Component::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LW

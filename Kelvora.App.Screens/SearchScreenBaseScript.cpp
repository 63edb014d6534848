/*
 * Turns the text box or the chosen spheres into a member query and shows the matches as tiles that
 * can be picked and sent requests. Loading sets connection_, iconData_ and search_ and wires the
 * events. A search then drops the unselected tiles, builds one query, fetches and filters rows,
 * and appends tiles to icons_. That list is shared: the query excludes its tiles, the return data
 * saves them, and sending walks the selected ones. Coroutines that use members after a wait check
 * a weak reference to the screen first.
 */
#include "Kelvora.App.Screens/SearchScreenBaseScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Data/PendConnectionType.h"
#include "Kelvora.App/Data/SendDisplayInfo.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::Screens {

using Client::Condition;
using Client::ConditionOp;
using Client::WhereQueryPtr;
using Client::Tables::DbMemberEmails;
using Client::Tables::DbMemberPhones;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberSpheres;

namespace {

// The name expression of a role against an SQL text (a literal or an ANY list).
Client::ConditionPtr NameCondition(std::string right) {
  return Condition::Make(Settings::MemberNameColumns(), std::move(right), ConditionOp::ILike,
                         std::vector<std::string>{DbMemberRoleMaster::FirstNameColumn().TableAbbr()});
}

// The roles with a phone row of that full number. A subquery of its own rather than a join of
// the phone table into the whole search: a join would drop every role without a phone row from
// the other alternatives of the search (a name, an address) too.
Client::ConditionPtr PhoneCondition(const std::string& number) {
  const auto phones = DbMemberPhones::PhoneNumberColumn().TableAbbr();
  // Reads as role id = ANY (subquery of parent ids), so a role with two matching phone rows still
  // comes out once.
  return Condition::Make(DbMemberRoleMaster::MemberRoleIDColumn(),
                         "ANY (SELECT " + DbMemberPhones::ParentIDColumn().ToString() + " FROM " + phones + " WHERE " +
                             DbMemberPhones::FullNumberColumns() + " = " + Client::Utilities::ToSafeSqlString(number) +
                             ")",
                         ConditionOp::Equal);
}

}  // namespace

Platform::Task<> SearchScreenBaseScript::OnScreenLoaded(const Data::Args& data) {
  ConnectionPtr given;
  // A connection is continued only while its status is zero or below. A missing or null argument,
  // or a positive status, leads to a new connection instead; the null test must stay ahead of the
  // status test.
  if (Extensions::TryExtract(data, given, 0) && given &&
      static_cast<std::int32_t>(given->AsRow().Status()) <= 0) {
    // Both branches go through the virtual setter, so a typed screen can check the row class and
    // keep its own pointer in step.
    SetConnection(std::move(given));
  } else {
    auto created = CreateConnection();
    created->SetSenderID(AppManager::Members()->Current()->MemberRoleID());
    created->AsRow().SetStatus(Client::DbStatusMasterKeys::Inactive);
    SetConnection(std::move(created));
  }

  std::shared_ptr<IconDataList> icons;
  if (Extensions::TryExtract(data, icons, 1) && icons) {
    // Copies the list but shares its entries. No tile is made here; that waits until RecreateIcons
    // is called.
    iconData_ = *icons;
  } else {
    iconData_.clear();
  }

  std::string text;
  if (Extensions::TryExtract(data, text, 2)) {
    search_ = CleanSearchText(text);
    if (searchBox) searchBox->SetText(search_);
  }

  // The handlers below capture this weak reference, because a strong one stored in the screen's
  // own controls could keep the screen alive.
  const auto self = WeakSelf();
  if (options) {
    options->Initialize(connection_);
    // Subscribed before UpdateFieldsFromData, so that a change raised while the fields are filled
    // still reaches OnOptionsChanged and the search button.
    tokens_.push_back(options->OnChanged().Subscribe([self](bool complete) {
      if (const auto screen = self.lock()) screen->OnOptionsChanged(complete);
    }));
    options->UpdateFieldsFromData();
  }
  if (searchButton) {
    tokens_.push_back(searchButton->OnClick().Subscribe([self] { Platform::Forget(RunSearch(self)); }));
  }
  // The data is collected when the callback is called, so it reflects the tiles of that moment; a
  // screen that is gone gives an empty list.
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData([self]() -> std::vector<Data::Arg> {
    const auto screen = self.lock();
    return screen ? screen->GetReturnData() : std::vector<Data::Arg>{};
  });
  if (searchBox) {
    tokens_.push_back(searchBox->OnChangedPostVal().Subscribe([self](const std::string& changed) {
      if (const auto screen = self.lock()) screen->OnSearchTextChanged(changed);
    }));
  }
  co_return;
}

// The weak pointer is taken by value, so the coroutine's frame has its own copy and does not
// depend on the click lambda. The locked pointer stays in the frame too, which keeps the object
// allocated while SearchKelvora waits.
Platform::Task<> SearchScreenBaseScript::RunSearch(std::weak_ptr<SearchScreenBaseScript> self) {
  const auto screen = self.lock();
  if (!screen) co_return;
  auto searching = screen->SearchKelvora();
  co_await std::move(searching);
}

void SearchScreenBaseScript::OnSearchTextChanged(const std::string& text) {
  // A backslash or NUL can never be part of a search: the literal encoder refuses NUL, and the
  // box shows what is searched.
  const std::string cleaned = CleanSearchText(text);
  // If the text is a\b, the box is rewritten as ab. The change this raises carries ab, which
  // cleans to itself and goes on to the button update. Without the comparison every rewrite would
  // raise another.
  if (cleaned != text) {
    searchBox->SetText(cleaned);  // raises the change again
    return;
  }
  UpdateSearchButton();
}

std::string SearchScreenBaseScript::CleanSearchText(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (const char c : text) {
    // Neither byte value occurs inside a multi-byte UTF-8 character, so dropping them cannot split
    // one.
    if (c != '\\' && c != '\0') cleaned.push_back(c);
  }
  return cleaned;
}

void SearchScreenBaseScript::SetUpIcon(IconPtr icon) {
  icon->SetInteractable(GetInteractable(*icon));
  // The move comes last because it empties the parameter that the line above still reads.
  icons_.push_back(std::move(icon));
}

void SearchScreenBaseScript::SetConnection(ConnectionPtr value) { connection_ = std::move(value); }

bool SearchScreenBaseScript::ShouldCreateIcon(const Data::IMemberRole&) { return true; }

// The flag is not used: UpdateSearchButton counts the spheres of connection_ itself.
void SearchScreenBaseScript::OnOptionsChanged(bool) { UpdateSearchButton(); }

std::vector<Data::Arg> SearchScreenBaseScript::GetReturnData() {
  auto data = std::make_shared<IconDataList>();
  for (const auto& icon : icons_) data->push_back(icon->GetData());
  // The order must match the positions OnScreenLoaded reads. The text is the one last loaded or
  // searched, not what was typed since, and the tiles are saved whether selected or not.
  return {connection_, data, search_};
}

bool SearchScreenBaseScript::SearchBoxValid() const { return searchBox && searchBox->IsValid(); }

void SearchScreenBaseScript::UpdateSearchButton() {
  if (!searchButton) return;
  const auto& spheres = connection_ ? connection_->SphereList() : nullptr;
  // One of the two is enough, in line with MakeSearchQuery, which falls back to the spheres and
  // answers null when it has neither.
  searchButton->SetInteractable(SearchBoxValid() || (spheres && spheres->Count() > 0));
}

Platform::Task<SearchScreenBaseScript::Rows> SearchScreenBaseScript::SearchKelvora() {
  const auto self = WeakSelf();
  // The button stays off until UpdateSearchButton runs again, for example on the next change of
  // the text or the spheres.
  if (searchButton) searchButton->SetInteractable(false);
  // Must come before the query is made, which excludes whatever is in icons_. The other way round,
  // old unselected results would be kept out of the new search and then destroyed as well.
  ResetResults();
  auto making = MakeSearchQuery();
  const auto query = co_await std::move(making);
  if (!query || self.expired()) co_return Rows{};

  const auto popups = AppManager::Popups();
  auto searching = popups->ShowLoading(AppManager::Members()->SearchActiveMembers(query), false);
  auto rows = co_await std::move(searching);
  if (rows.empty()) {
    // The filtering step, whose ShowLoading call passes true where the search passed false, is
    // skipped for an empty result, so the loading popup is hidden by hand.
    popups->ForceHideLoading();
    co_return rows;
  }
  auto filtering = popups->ShowLoading(Extensions::Filter(rows), true);
  const auto filtered = co_await std::move(filtering);
  const auto screen = self.lock();
  if (!screen) co_return rows;

  std::vector<std::shared_ptr<Data::ResultWithConnection>> shown;
  for (const auto& result : filtered) {
    if (ShouldCreateIcon(*result)) shown.push_back(result);
  }
  // Tiles kept from earlier searches count too: with no new match but two selected tiles, the
  // placeholder stays hidden.
  if (contentAreaPlaceholder) contentAreaPlaceholder->SetActive(shown.empty() && icons_.empty());
  if (!shown.empty()) {
    // CreateMemberIcon already appends the tile to icons_ through SetUpIcon; SetUpMemberIcon then
    // adds what the derived screen needs. The screen is locked anew for each result, so the
    // remaining ones do nothing once it is gone.
    auto adding = Extensions::DelayedForEach(shown, Owner(), [self](const std::shared_ptr<Data::ResultWithConnection>& r) {
      if (const auto s = self.lock()) s->SetUpMemberIcon(s->CreateMemberIcon(r));
    });
    co_await std::move(adding);
  }
  // These are the rows before filtering, so there can be more of them than new tiles.
  co_return rows;
}

std::string SearchScreenBaseScript::LikePattern(std::string_view search) {
  // The word is escaped before the outer wildcards are added, or they would be escaped with it:
  // 50% becomes %50\%%.
  return "%" + Client::Utilities::EscapeLikePattern(search) + "%";
}

std::string SearchScreenBaseScript::LikeSearchFormat(std::string_view search) {
  // Two layers: the pattern escaping makes a typed wildcard literal, and the SQL encoding then
  // makes the whole pattern one literal.
  return Client::Utilities::ToSafeSqlString(LikePattern(search));
}

Platform::Task<WhereQueryPtr> SearchScreenBaseScript::MakeSearchQuery() {
  const auto self = WeakSelf();
  // Read again from the box, so that the query and the return data hold the same text.
  search_ = searchBox ? CleanSearchText(searchBox->Text()) : std::string();
  // Stays null until a term adds a condition; a null value after the text is handled is what
  // selects the sphere search.
  WhereQueryPtr query;
  bool joinEmails = false;

  if (SearchBoxValid()) {
    std::vector<std::string> names;
    // An address that a remaining tile already shows is not searched again. Both sides are
    // lower-cased so that case makes no difference. If such a term also has a name, it goes on to
    // the name search.
    std::vector<std::string> shownEmails;
    for (const auto& icon : icons_) {
      if (const auto email = icon->Email()) shownEmails.push_back(Utilities::ToLower(*email));
    }
    // Terms are alternatives joined with OR. Each term takes one branch: phone first, then
    // address, then name.
    for (const auto& term : Utilities::ParseSearch(search_)) {
      if (term.phone) {
        query = query | PhoneCondition(term.phone->ToString());
      } else if (!term.unparsedAddress.empty() &&
                 std::find(shownEmails.begin(), shownEmails.end(), Utilities::ToLower(term.unparsedAddress)) ==
                     shownEmails.end()) {
        auto byAddress = Condition::Make(DbMemberEmails::EmailColumn(), LikeSearchFormat(term.unparsedAddress),
                                         ConditionOp::ILike);
        if (term.name.empty()) {
          query = query | byAddress;
        } else {
          // Address and name of the same term must both match. The pair is formed before it joins
          // the rest, giving A or (B and C).
          query = query | WhereQueryPtr(byAddress & NameCondition(LikeSearchFormat(term.name)));
        }
        // The condition reads the email table, so its link to the role is needed; the flag adds
        // that link once however many addresses there are.
        joinEmails = true;
      } else if (!term.name.empty()) {
        // Names are gathered for a single MakeNameQuery call, which loads the connections once.
        // Only these bare names are limited to the member's own connections; phones and addresses
        // are not.
        names.push_back(term.name);
      }
    }
    if (!names.empty()) {
      auto naming = MakeNameQuery(std::move(names));
      auto byName = co_await std::move(naming);
      if (self.expired()) co_return nullptr;
      query = query ? (query | byName) : byName;
    }
  }

  // Spheres count only when the text gave no query; they never narrow a text search.
  if (!query) {
    const auto& spheres = connection_ ? connection_->SphereList() : nullptr;
    if (!spheres || spheres->Count() == 0) co_return nullptr;
    // Ties each sphere row to its role; the sphere id condition alone would leave the two tables
    // unrelated.
    const auto bySphereOwner = DbMemberSpheres::GetParentCondition();
    Client::ConditionPtr bySphere;
    if (spheres->Count() == 1) {
      bySphere = Condition::Make(DbMemberSpheres::SphereIDColumn(),
                                 Client::Utilities::ToSqlString(Extensions::GetMainSphere(*connection_)),
                                 ConditionOp::Equal);
    } else {
      std::vector<std::int64_t> subs;
      // Starts at 1, so with several spheres the first entry is left out: three entries give the
      // ids at 1 and 2. A single entry takes the branch above instead.
      for (std::int32_t i = 1; i < spheres->Count(); ++i) subs.push_back((*spheres)[i]);
      bySphere = Condition::Create(DbMemberSpheres::SphereIDColumn(), subs, ConditionOp::Equal, false);
    }
    query = bySphereOwner & bySphere;
  }

  // Tiles already picked stay out of the results: by their role, and by their addresses (only
  // tiles that show one: a NULL in the list would make the comparison match nothing).
  WhereQueryPtr filters;
  if (!icons_.empty()) {
    std::vector<std::int64_t> ids;
    std::vector<std::string> emails;
    for (const auto& icon : icons_) {
      ids.push_back(icon->ID());
      if (const auto email = icon->Email(); email && !email->empty()) emails.push_back(*email);
    }
    // An exclusion has to hold against every listed id, while the Equal lists need just one match,
    // hence true here and false there.
    filters = filters & Condition::Create(DbMemberRoleMaster::MemberRoleIDColumn(), ids, ConditionOp::NotEqual, true);
    if (!emails.empty()) {
      filters = filters & Condition::Create(DbMemberEmails::EmailColumn(), emails, ConditionOp::NotEqual, true);
      // Excluding by address reads the email table even when the search itself was by name or
      // phone.
      joinEmails = true;
    }
  }
  if (joinEmails) filters = filters & DbMemberEmails::GetParentCondition();
  co_return filters ? (filters & query) : query;
}

Platform::Task<WhereQueryPtr> SearchScreenBaseScript::MakeNameQuery(std::vector<std::string> names) {
  const auto current = AppManager::Members()->Current();
  auto reading = current->MemberConnectionsList()->TypedGetActive();
  const auto connections = co_await std::move(reading);
  std::vector<std::int64_t> ids;
  // The far end of each active connection; a role must be among these ids and also match a name.
  for (const auto& link : connections) ids.push_back(link->ToMemberRoleID());
  auto byConnection = Condition::Create(DbMemberRoleMaster::MemberRoleIDColumn(), ids, ConditionOp::Equal, false);
  Client::ConditionPtr byName;
  if (names.size() == 1) {
    byName = NameCondition(LikeSearchFormat(names.front()));
  } else {
    std::vector<std::string> patterns;
    // Raw patterns, because the list condition encodes its values itself; LikeSearchFormat would
    // encode them twice. With one name, the branch above passes text that must already be encoded.
    for (const auto& name : names) patterns.push_back(LikePattern(name));
    byName = Condition::Create(Settings::MemberNameColumns(), patterns, ConditionOp::ILike, false);
  }
  co_return byConnection & byName;
}

void SearchScreenBaseScript::ResetResults() {
  std::vector<IconPtr> kept;
  for (auto& icon : icons_) {
    if (icon->Selected()) {
      // Moving leaves an empty pointer behind in icons_, which is harmless because the whole list
      // is replaced below. Kept tiles stay in their order.
      kept.push_back(std::move(icon));
    } else if (icon->Owner()) {
      Platform::Destroy(icon->Owner());
    }
  }
  icons_ = std::move(kept);
}

void SearchScreenBaseScript::RecreateIcons() {
  const auto parent = contentArea ? contentArea->GetComponent<Platform::Transform>() : nullptr;
  // Appends to icons_ and leaves iconData_ as it is, so a second call would add the same tiles
  // again.
  for (const auto& data : iconData_) {
    if (!data || !ShouldCreateIcon(*data)) continue;
    // Has to precede CreateIcon, which needs a template that still exists.
    RebindTemplate(*data);
    SetUpIcon(data->CreateIcon(parent));
  }
  if (!icons_.empty() && contentAreaPlaceholder) contentAreaPlaceholder->SetActive(false);
}

void SearchScreenBaseScript::RebindTemplate(Data::PersonIconData& data) {
  auto* member = dynamic_cast<UI::PersonIcons::MemberIconScript::MemberIconData*>(&data);
  // Other kinds of tile data give a null cast and are left alone, as is a member tile whose
  // template still exists.
  if (member != nullptr && member->TemplateGone() && memberIconTemplate) member->SetTemplateTile(memberIconTemplate);
}

SearchScreenBaseScript::MemberIconPtr SearchScreenBaseScript::CreateMemberIcon(
    std::shared_ptr<Data::ResultWithConnection> memberResult) {
  auto icon = UI::CloneTemplate(memberIconTemplate, contentArea);
  // Comes before SetUpIcon, so that GetInteractable is asked about a tile that already has its
  // result.
  icon->Initialize(memberIconTemplate, std::move(memberResult));
  SetUpIcon(icon);
  return icon;
}

Platform::Task<> SearchScreenBaseScript::SendRequests(
    std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> baseConnection) {
  const auto self = WeakSelf();
  std::vector<std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster>> copies;
  for (const auto& icon : icons_) {
    if (!icon->Interactable() || !icon->Selected()) continue;
    // Every request needs its own row: with one shared row, each tile would overwrite the
    // requestee of the one before.
    auto copy = baseConnection->DeepCopy();
    copy->SetRequesteeMRID(icon->ID());
    copies.push_back(std::move(copy));
  }
  const auto members = AppManager::Members();
  auto sends = Extensions::Select(
      copies, [members](const std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster>& copy) {
        return members->Send(copy);
      });
  auto sending = AppManager::Popups()->ShowLoading(std::move(sends), true);
  const auto sent = co_await std::move(sending);
  // The requests have been sent by now; leaving here skips only the message and the reload.
  if (self.expired() || !sendDisplayInfoField) co_return;

  auto reading = sendDisplayInfoField->GetField();
  const auto field = co_await std::move(reading);
  if (self.expired()) co_return;
  const auto texts = field->GetJsonValue<Data::SendDisplayInfo>();
  auto popup = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  // The text depends on the number sent, so three requests ask for the message for 3. The callback
  // captures nothing and so does not need this screen to exist.
  popup->Initialize(texts.MessageTitle().value_or(""),
                    texts.GetMessage(Data::PendConnectionType::Request, static_cast<int>(sent.size())), [] {
                      const auto screens = AppManager::Screens();
                      Platform::Forget(screens->LoadScreen(screens->CurrentScreen()));
                    });
}

void SearchScreenBaseScript::OnDestroy() {
  // Subscriptions go first, so that no event reaches a half-cleared screen.
  tokens_.clear();
  icons_.clear();
  iconData_.clear();
  connection_.reset();
  Component::OnDestroy();
}

void SearchScreenBaseScript::OpenPendingOrProfile(const MemberIconPtr& icon) {
  const auto& result = icon->Result;
  // A tile without a result or a connection takes the profile branch, so both pointers are tested
  // before the status is read.
  if (result && result->Connection() && result->Connection()->Status == Data::ConnectionStatus::Pending) {
    icon->AddPendingListener();
  } else {
    icon->AddOnClick(&UI::PersonIcons::MemberIconScript::LoadProfile);
  }
}

}  // namespace Kelvora::App::Screens

/*
 * Builds a suggestion of two people and decides whether it can be sent. Ids live in the suggestion
 * and are mirrored in the two slots; a slot's change starts a lookup of the spheres the pair
 * shares already. UpdateEntryValid waits for that lookup, then sets the status line and the send
 * button together. Two counters let a lookup or check that was overtaken by a newer one end
 * without writing its outcome.
 */
#include "Kelvora.App.Screens/LC/LCTwoScreenScript.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Kelvora.App/Data/PendConnectionType.h"
#include "Kelvora.App/Data/SendDisplayInfo.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::Screens::LC {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using UI::PersonIcons::MemberIconScript;

namespace {

// The short names of suggestee 1 and suggestee 2, their roles loaded one after the other.
Platform::Task<std::pair<std::string, std::string>> ShortNames(std::shared_ptr<DbSuggestedConnectionsMaster> suggestion) {
  // The suggestion is taken by value, so the coroutine holds it through both loads.
  auto loadingFirst = Extensions::GetSuggestee1(*suggestion);
  const auto first = co_await std::move(loadingFirst);
  auto loadingSecond = Extensions::GetSuggestee2(*suggestion);
  const auto second = co_await std::move(loadingSecond);
  co_return std::pair{Extensions::GetShortName(*first), Extensions::GetShortName(*second)};
}

}  // namespace

Platform::Task<> LCTwoScreenScript::OnScreenLoaded(const Data::Args& data) {
  const auto self = Self();
  // The slots are subscribed to before the base load and the SetID calls below, so changes raised
  // during loading already reach OnSlotChanged.
  for (std::size_t i = 0; i < selectedIcons.size(); ++i) {
    const auto& slot = selectedIcons[i];
    if (!slot) continue;
    slot->Initialize();
    tokens_.push_back(slot->OnClick().Subscribe([self, i](const SlotPtr&) {
      if (const auto screen = self.lock()) screen->OnSlotClicked(i);
    }));
    tokens_.push_back(slot->OnChanged().Subscribe([self](const SlotPtr&) {
      if (const auto screen = self.lock()) screen->OnSlotChanged();
    }));
  }

  auto loading = LCSearchInviteScreenScript::OnScreenLoaded(data);
  co_await std::move(loading);
  if (self.expired()) co_return;

  // A copy of the pointer, which keeps the suggestion valid through the awaits below.
  std::shared_ptr<DbSuggestedConnectionsMaster> suggestion = Connection();
  std::int64_t chosen = 0;
  // The id queued by the profile step follows the search screen's own three arguments, hence index
  // 3. Without it the suggestion stays as it was.
  if (Extensions::TryExtract(data, chosen, 3)) {
    // The next free slot; with both filled, a third person replaces suggestee 2.
    if (suggestion->Suggestee1MRID() != DbMemberRoleMaster::None) {
      suggestion->SetSuggestee2MRID(chosen);
    } else {
      suggestion->SetSuggestee1MRID(chosen);
    }
  }
  if (selectedIcons[0]) {
    auto first = selectedIcons[0]->SetID(suggestion->Suggestee1MRID());
    co_await std::move(first);
    if (self.expired()) co_return;
  }
  if (selectedIcons[1]) {
    auto second = selectedIcons[1]->SetID(suggestion->Suggestee2MRID());
    co_await std::move(second);
    if (self.expired()) co_return;
  }
  // Comes after the ids are set, because ShouldCreateIcon uses them to leave out people already in
  // the suggestion.
  RecreateIcons();
  if (connectButton) {
    tokens_.push_back(connectButton->OnClick().Subscribe([self] { Platform::Forget(Send(self)); }));
  }
  auto checking = UpdateEntryValid();
  co_await std::move(checking);
}

LCTwoScreenScript::ConnectionPtr LCTwoScreenScript::CreateConnection() {
  auto suggestion = Client::DbRow::Create<DbSuggestedConnectionsMaster>(Client::DbStatusMasterKeys::Active);
  // None marks a free place: the code that fills the slots tests suggestee 1 against it.
  suggestion->SetSuggestee1MRID(DbMemberRoleMaster::None);
  suggestion->SetSuggestee2MRID(DbMemberRoleMaster::None);
  return suggestion;
}

void LCTwoScreenScript::SetUpMemberIcon(MemberIconPtr icon) {
  // Result tiles are not picked here: each leads to its profile step, which fills a slot.
  icon->AddOnClick(&MemberIconScript::LoadTwoProfile);
}

bool LCTwoScreenScript::GetInteractable(const UI::PersonIcons::PersonIconScript&) { return true; }

bool LCTwoScreenScript::ShouldCreateIcon(const Data::IMemberRole& role) {
  const auto& suggestion = Connection();
  // Without a suggestion there is nobody to leave out, so a tile is allowed.
  return !suggestion || !Extensions::Contains(*suggestion, role.ID());
}

void LCTwoScreenScript::OnOptionsChanged(bool complete) {
  LCSearchInviteScreenScript::OnOptionsChanged(complete);
  Platform::Forget(UpdateEntryValid());
}

void LCTwoScreenScript::OnSlotClicked(std::size_t slot) {
  const auto& suggestion = Connection();
  if (!suggestion) return;
  // The record is cleared before the slot, so a handler run by Clear() sees the id gone already.
  // Clearing the first of (7, 9) gives (None, 9), and the next person, say 4, makes it (4, 9).
  if (slot == 0) {
    suggestion->SetSuggestee1MRID(DbMemberRoleMaster::None);
  } else {
    suggestion->SetSuggestee2MRID(DbMemberRoleMaster::None);
  }
  selectedIcons[slot]->Clear();
  Platform::Forget(UpdateEntryValid());
}

void LCTwoScreenScript::OnSlotChanged() {
  // A new pair: whatever an earlier lookup finds no longer counts.
  const auto generation = ++lookupGeneration_;
  existingConnectionSpheres.reset();
  sphereLookup_.reset();
  // A slot without a member, such as one that is empty, needs no lookup: the shared spheres stay
  // unset and the pair counts as not connected.
  const bool members = std::all_of(selectedIcons.begin(), selectedIcons.end(),
                                   [](const SlotPtr& slot) { return slot && slot->HasMember(); });
  if (!members || !Connection()) return;
  auto lookup = LookUpSpheres(Self(), generation);
  // A lookup that finished before returning has already done its own reset of sphereLookup_.
  // Storing it now would leave a finished task there that nothing clears, and the waiting loop in
  // UpdateEntryValid would keep spinning on it.
  if (!lookup.IsCompleted()) sphereLookup_ = lookup;
  Platform::Forget(std::move(lookup));
}

Platform::Task<> LCTwoScreenScript::LookUpSpheres(std::weak_ptr<LCTwoScreenScript> self, std::uint64_t generation) {
  std::shared_ptr<DbSuggestedConnectionsMaster> suggestion;
  {
    const auto screen = self.lock();
    if (!screen) co_return;
    suggestion = screen->Connection();
  }
  // Read before the first await, because the suggestion is edited in place and the second id could
  // change while suggestee 1 loads.
  const auto other = suggestion->Suggestee2MRID();
  auto loading = Extensions::GetSuggestee1(*suggestion);
  const auto first = co_await std::move(loading);
  auto reading = Extensions::GetConnectionSpheres(first, other);
  const auto spheres = co_await std::move(reading);
  const auto screen = self.lock();
  // If lookup 3 resumes when the counter is at 4, it leaves without touching sphereLookup_, which
  // may by then hold lookup 4.
  if (!screen || screen->lookupGeneration_ != generation) co_return;
  if (spheres && spheres->Count() > 0) screen->existingConnectionSpheres = spheres->Snapshot();
  screen->sphereLookup_.reset();
}

// Tests run from local to remote: slots filled, options complete, spheres not all shared, pair not
// suggested before. The first that fails sets the status and ends the check. A call also makes
// earlier checks that are still waiting give up, even when it returns at once, so an old outcome
// cannot overwrite a newer one.
Platform::Task<> LCTwoScreenScript::UpdateEntryValid() {
  const auto self = Self();
  const auto generation = ++checkGeneration_;
  const auto filled = [this] {
    return std::all_of(selectedIcons.begin(), selectedIcons.end(),
                       [](const SlotPtr& slot) { return slot && slot->Filled(); });
  };
  if (!filled()) {
    ShowEntry(SelectTwoText, false);
    co_return;
  }
  if (!options || !options->GetIsComplete()) {
    ShowEntry(IncompleteText, false);
    co_return;
  }
  // The lookup of the pair now in the slots, when one is still running.
  while (sphereLookup_) {
    auto waiting = *sphereLookup_;
    co_await std::move(waiting);
    const auto screen = self.lock();
    if (!screen || checkGeneration_ != generation) co_return;
  }
  const auto suggestion = Connection();
  if (existingConnectionSpheres) {
    const auto& shared = *existingConnectionSpheres;
    const auto chosen = suggestion->SphereList()->Snapshot();
    // With shared spheres {1, 2, 3}, choosing {1, 3} stops here as already connected, while {1, 4}
    // goes on because 4 is new.
    const bool allShared = std::all_of(chosen.begin(), chosen.end(), [&shared](std::int64_t sphere) {
      return std::find(shared.begin(), shared.end(), sphere) != shared.end();
    });
    if (allShared) {
      auto naming = ShortNames(suggestion);
      // Loading the names is another wait, so the screen and the counter are tested again before
      // the status is written.
      const auto pair = co_await std::move(naming);
      const auto screen = self.lock();
      if (!screen || checkGeneration_ != generation) co_return;
      ShowEntry(Platform::Format(ConnectedFormat, UI::KVText::Literal(pair.first), UI::KVText::Literal(pair.second)),
                false);
      co_return;
    }
  }

  // Both ids are copied before the list is read, so the comparison uses the pair this check began
  // with.
  const auto id1 = suggestion->Suggestee1MRID();
  const auto id2 = suggestion->Suggestee2MRID();
  auto listing = Extensions::GetSugOut(*AppManager::Members()->Current());
  const auto sent = co_await std::move(listing);
  if (self.expired() || checkGeneration_ != generation) co_return;
  // Each id is looked for in the earlier suggestion as a whole, not place by place, so (9, 7)
  // counts as the same pair as (7, 9). Null entries are skipped.
  const bool suggested = std::any_of(sent.begin(), sent.end(), [id1, id2](const auto& earlier) {
    return earlier && Extensions::Contains(*earlier, id1) && Extensions::Contains(*earlier, id2);
  });
  if (suggested) {
    auto naming = ShortNames(suggestion);
    const auto pair = co_await std::move(naming);
    const auto screen = self.lock();
    if (!screen || checkGeneration_ != generation) co_return;
    ShowEntry(Platform::Format(SuggestedFormat, UI::KVText::Literal(pair.first), UI::KVText::Literal(pair.second)),
              false);
    co_return;
  }
  const auto screen = self.lock();
  if (!screen || checkGeneration_ != generation) co_return;
  // The one place that enables sending: an empty status goes with an active button.
  ShowEntry("", true);
}

void LCTwoScreenScript::ShowEntry(const std::string& status, bool sendable) {
  if (infoText) infoText->SetText(status);
  if (connectButton) connectButton->SetInteractable(sendable);
}

// Takes what it needs under a short lock and then waits without holding the screen. If the screen
// is gone or has no text field after the send, it ends without a popup.
Platform::Task<> LCTwoScreenScript::Send(std::weak_ptr<LCTwoScreenScript> self) {
  std::shared_ptr<DbSuggestedConnectionsMaster> suggestion;
  std::shared_ptr<UI::FieldScript> field;
  {
    const auto screen = self.lock();
    if (!screen) co_return;
    suggestion = screen->Connection();
    field = screen->sendDisplayInfoField;
  }
  auto sending = AppManager::Popups()->ShowLoading(AppManager::Members()->Send(suggestion), true);
  (void)co_await std::move(sending);
  if (self.expired() || !field) co_return;

  auto reading = field->GetField();
  const auto row = co_await std::move(reading);
  if (self.expired()) co_return;
  const auto texts = row->GetJsonValue<Data::SendDisplayInfo>();
  auto popup = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  // The callback captures nothing, so it does not depend on this screen still existing when it
  // loads LCTwo without arguments.
  popup->Initialize(texts.MessageTitle().value_or(""), texts.GetMessage(Data::PendConnectionType::Suggestion, 1), [] {
    Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LCTwo));
  });
}

void LCTwoScreenScript::OnDestroy() {
  // A LookUpSpheres still running does not need this handle: it has its own weak reference and
  // stops once that no longer locks.
  sphereLookup_.reset();
  existingConnectionSpheres.reset();
  LCSearchInviteScreenScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LC

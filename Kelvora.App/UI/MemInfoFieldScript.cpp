/*
 * Binds an input field to one datum of a member and moves the value both ways. Awake finds the
 * input field and Start subscribes to its end of edit; a valid edit then runs through EndEdit to
 * Store. Display and Store raise the bound action, whose operation either finishes at once or
 * leaves a task in displayTask_ or storeTasks_ for the caller to await. A role must be set before
 * most operations run, by SetMember or, with autoDisplay, from the signed-in member.
 */
#include "Kelvora.App/UI/MemInfoFieldScript.h"

#include <map>
#include <mutex>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbCountryMaster.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberURLs.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbStateMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberAddresses;
using Client::Tables::DbMemberURLs;

// Passed as an int, because this enum is local to the source file while DisplayAddressColumn is
// declared in the header.
enum AddressColumn { kCity, kState, kCountry };

// Puts Role back when a store over all roles ends, also by a failure.
class RoleRestorer final {
 public:
  RoleRestorer(MemInfoFieldScript& field, MemInfoFieldScript::RolePtr role) : field_(field), role_(std::move(role)) {}
  RoleRestorer(const RoleRestorer&) = delete;
  RoleRestorer& operator=(const RoleRestorer&) = delete;
  ~RoleRestorer() { field_.SetRole(std::move(role_)); }

 private:
  // A plain reference, so the restorer must not outlive the field; Store ensures this by holding
  // itself in self, which is destroyed later.
  MemInfoFieldScript& field_;
  MemInfoFieldScript::RolePtr role_;
};

// Writes the first active link of the list, or inserts a new active personal one.
Platform::Task<> StoreLink(std::shared_ptr<Client::DbList<DbMemberURLs>> links, std::string url) {
  if (const auto link = co_await MemInfoFieldScript::FirstActive(links)) {
    link->SetURL(url);
    co_return;
  }
  auto row = Client::DbRow::Create<DbMemberURLs>(DbStatusMasterKeys::Active);
  row->SetURL(url);
  row->SetURLType(Client::Tables::DbRelationReputationCategories::Keys::Personal);
  co_await Platform::ReleaseContext(links->Add(std::move(row)));
}

}  // namespace

// Copies the template settings and the two actions only. Input field, role, data, tasks and
// subscription belong to the original; the copy finds its own input field in Awake and subscribes
// in Start.
MemInfoFieldScript::MemInfoFieldScript(const MemInfoFieldScript& other)
    : Platform::Component(other),
      required(other.required),
      autoDisplay(other.autoDisplay),
      storeToAllRoles(other.storeToAllRoles),
      displayAction(other.displayAction),
      storeAction(other.storeAction) {}

void MemInfoFieldScript::RemapReferences(const Platform::ReferenceMap& map) {
  Platform::Component::RemapReferences(map);
  // The copied actions can still refer to listeners in the original tree; without this step a
  // cloned field could show and store through the original.
  map.Remap(displayAction, storeAction);
}

// --- life ---

void MemInfoFieldScript::Awake() {
  field_ = GetComponent<KVInputField>();
  if (!field_)
    throw Platform::InvalidOperationException(
        Platform::Format("The member-data field {0} has no KVInputField on its object.", Path()));
  // Runs once, so setting required later adds no tests. This is why AddMemInfoField sets its
  // options while the object is inactive.
  if (required) AddValidityTests();
}

void MemInfoFieldScript::Start() { Platform::Forget(StartSequence()); }

Platform::Task<> MemInfoFieldScript::StartSequence() {
  const auto self = std::static_pointer_cast<MemInfoFieldScript>(shared_from_this());
  // ReadOnly is read only here: a field made editable afterwards does not store by itself.
  if (field_ && !field_->ReadOnly()) {
    const Platform::ObjectHandle<MemInfoFieldScript> handle(self);
    *endEditToken_ = field_->OnEndEdit().Subscribe([handle](const std::string&) {
      if (const auto script = handle.Get()) Platform::Forget(script->EndEdit());
    });
  }
  if (!autoDisplay) co_return;
  const auto members = AppManager::Members();
  // The signed-in member replaces any role and data set before the start.
  role_ = members->Current();
  data_ = members->CurrentData();
  co_await Display();
}

Platform::Task<> MemInfoFieldScript::EndEdit() {
  const auto self = std::static_pointer_cast<MemInfoFieldScript>(shared_from_this());
  const auto field = field_;
  const bool valid = co_await field->UpdateManualValidity();
  // The component may be destroyed while the tests run. The pointer in self keeps the memory valid
  // but not the component in the scene, so Exists decides whether the store still happens.
  if (!valid || !self->Exists()) co_return;
  co_await StoreAfterValidEdit();
}

Platform::Task<> MemInfoFieldScript::StoreAfterValidEdit() { return Store(); }

// --- display and store ---

void MemInfoFieldScript::SetMember(DataPtr data, RolePtr role) {
  role_ = std::move(role);
  data_ = std::move(data);
}

Platform::Task<> MemInfoFieldScript::Display() {
  const auto owner = Owner();
  if (owner && owner->ActiveInHierarchy()) {
    try {
      displayAction.Raise();
    } catch (...) {
      // A throw inside the action, such as a missing role, becomes a failed task, so callers meet
      // immediate and later failures in the same way, by awaiting the result.
      displayTask_ = Platform::Task<>::FromException(std::current_exception());
    }
  }
  return displayTask_;
}

// Drops finished tasks, raises the action and waits for what the list then holds. The cleanup runs
// backwards so that an erase does not shift entries still to be visited: with entry 1 finished and
// entry 2 running, it visits 2, then 1, and leaves entries 0 and 2.
Platform::Task<> MemInfoFieldScript::Store() {
  const auto self = std::static_pointer_cast<MemInfoFieldScript>(shared_from_this());
  // Finished stores leave the list; the first entry always stays.
  for (std::size_t i = storeTasks_.size(); i-- > 1;)
    if (storeTasks_[i].IsCompleted()) storeTasks_.erase(storeTasks_.begin() + static_cast<std::ptrdiff_t>(i));

  if (!storeToAllRoles) {
    storeAction.Raise();
  } else {
    // Keeps the present role before the loop replaces it. Its scope ends before the wait below, so
    // Role is back while the stores may still be running.
    RoleRestorer restore(*this, role_);
    const auto roles = co_await Extensions::GetRoles(RequireData());
    for (const auto& role : roles) {
      // The bound operations find their target through RequireRole, so the role must be switched
      // before each raise. With three roles the action is raised three times.
      role_ = role;
      storeAction.Raise();
    }
  }
  // A copy, because another store may add to the list or clean it up while this one waits.
  const auto running = storeTasks_;
  co_await Platform::WhenAll(running);
}

std::string MemInfoFieldScript::Text() const { return field_ ? field_->Text() : std::string(); }

void MemInfoFieldScript::SetText(const std::string& value) {
  if (field_) field_->SetText(value);
}

MemInfoFieldScript::RolePtr MemInfoFieldScript::RequireRole() const {
  if (!role_)
    throw Platform::InvalidOperationException(
        Platform::Format("The member-data field {0} has no member role to show or store.", Path()));
  return role_;
}

MemInfoFieldScript::DataPtr MemInfoFieldScript::RequireData() const {
  if (!data_)
    throw Platform::InvalidOperationException(
        Platform::Format("The member-data field {0} has no member account to show or store.", Path()));
  return data_;
}

void MemInfoFieldScript::ShowNow(const std::optional<std::string>& value) {
  SetText(value.value_or(""));
  // Replaces the task of an earlier display, so Display does not return an old failure after this
  // one succeeded.
  displayTask_ = Platform::Task<>::CompletedTask();
}

void MemInfoFieldScript::ShowIfAlive(const std::optional<std::string>& value) {
  // Called after a wait, when the calling coroutine may hold the memory of a component that has
  // already been destroyed.
  if (Exists()) SetText(value.value_or(""));
}

// The find-or-create stores of one list queue on one lock; lists that are gone drop theirs.
std::shared_ptr<Platform::AsyncMutex> MemInfoFieldScript::ChildStoreMutex(const std::shared_ptr<void>& list) {
  struct Entry {
    std::weak_ptr<void> list;
    std::shared_ptr<Platform::AsyncMutex> mutex;
  };
  // Protects the map only and is held just for the lookup; the stores themselves wait on the mutex
  // of their entry.
  static std::mutex guard;
  static std::map<const void*, Entry> entries;
  std::lock_guard lock(guard);
  // Expired entries must go before the lookup: a new list can be allocated at the address of a
  // destroyed one and would otherwise pick up its entry.
  for (auto it = entries.begin(); it != entries.end();)
    it = it->second.list.expired() ? entries.erase(it) : std::next(it);
  auto& entry = entries[list.get()];
  // The lookup creates an empty entry for an unknown list, so a null mutex marks the first use.
  if (!entry.mutex) entry = Entry{list, std::make_shared<Platform::AsyncMutex>()};
  return entry.mutex;
}

// The coroutine owns list and step by value, so the list cannot expire from the map, nor the
// captures of step vanish, while this store waits its turn.
Platform::Task<> MemInfoFieldScript::Serialised(std::shared_ptr<void> list, std::function<Platform::Task<>()> step) {
  const auto mutex = ChildStoreMutex(list);
  // Held until step has ended, also by a failure, so that the next store of this list can proceed.
  auto lock = co_await mutex->LockAsync();
  co_await step();
}

// Synchronous columns of the role.
void MemInfoFieldScript::DisplayRoleName() { ShowNow(RequireRole()->RoleName()); }
// The column stores finish within the raise and add no task, so Store has nothing to await for
// them.
void MemInfoFieldScript::StoreRoleName() { RequireRole()->SetRoleName(Text()); }
void MemInfoFieldScript::DisplayFirstName() { ShowNow(RequireRole()->FirstName()); }
void MemInfoFieldScript::StoreFirstName() { RequireRole()->SetFirstName(Text()); }
void MemInfoFieldScript::DisplayMiddleName() { ShowNow(RequireRole()->MiddleName()); }
void MemInfoFieldScript::StoreMiddleName() { RequireRole()->SetMiddleName(Text()); }
void MemInfoFieldScript::DisplayLastName() { ShowNow(RequireRole()->LastName()); }
void MemInfoFieldScript::StoreLastName() { RequireRole()->SetLastName(Text()); }
void MemInfoFieldScript::DisplayNickname() { ShowNow(RequireRole()->Nickname()); }
void MemInfoFieldScript::StoreNickname() { RequireRole()->SetNickname(Text()); }
void MemInfoFieldScript::DisplayFormalName() { ShowNow(RequireRole()->FormalName()); }
void MemInfoFieldScript::StoreFormalName() { RequireRole()->SetFormalName(Text()); }
void MemInfoFieldScript::DisplayOrgName() { ShowNow(RequireRole()->OrgName()); }
void MemInfoFieldScript::StoreOrgName() { RequireRole()->SetOrgName(Text()); }
void MemInfoFieldScript::DisplayGender() { ShowNow(RequireRole()->Gender()); }
void MemInfoFieldScript::StoreGender() { RequireRole()->SetGender(Text()); }
void MemInfoFieldScript::DisplayTagLine() { ShowNow(RequireRole()->TagLine()); }
void MemInfoFieldScript::StoreTagLine() { RequireRole()->SetTagLine(Text()); }

// The membership belongs to the account, so this display needs Data and works without a role.
void MemInfoFieldScript::DisplayMembership() { ShowNow(Extensions::GetMembership(*RequireData())->Name()); }

// --- web link ---

void MemInfoFieldScript::DisplayUrl() { displayTask_ = DisplayUrlFor(RequireRole()); }

Platform::Task<> MemInfoFieldScript::DisplayUrlFor(RolePtr role) {
  const auto self = std::static_pointer_cast<MemInfoFieldScript>(shared_from_this());
  const auto link = co_await FirstActive(role->MemberURLsList());
  ShowIfAlive(link ? link->URL() : std::nullopt);
}

void MemInfoFieldScript::StoreUrl() {
  // One list object serves as the key of the lock and as the place where the row is sought, even
  // if Role changes before the store's turn comes.
  const auto list = RequireRole()->MemberURLsList();
  AddStoreTask(Serialised(list, [list, text = Text()] { return StoreLink(list, text); }));
}

// --- city, state, country ---

void MemInfoFieldScript::DisplayCity() { displayTask_ = DisplayAddressColumn(RequireRole(), kCity); }
void MemInfoFieldScript::DisplayState() { displayTask_ = DisplayAddressColumn(RequireRole(), kState); }
void MemInfoFieldScript::DisplayCountry() { displayTask_ = DisplayAddressColumn(RequireRole(), kCountry); }

Platform::Task<> MemInfoFieldScript::DisplayAddressColumn(RolePtr role, int column) {
  const auto self = std::static_pointer_cast<MemInfoFieldScript>(shared_from_this());
  const auto address = co_await FirstActive(role->MemberAddressesList());
  if (!address) {
    ShowIfAlive(std::nullopt);
    co_return;
  }
  // The city is text in the address row itself, while state and country are keys into other
  // tables; only those two need the client.
  if (column == kCity) {
    ShowIfAlive(address->City());
    co_return;
  }
  const auto client = AppManager::Database()->Client();
  if (!client) throw Platform::InvalidOperationException("The database manager has no client.");
  if (column == kState) {
    const auto state = co_await client->GetRow<Client::Tables::DbStateMaster>(address->State());
    ShowIfAlive(state->Name());
  } else {
    // Reached for every value other than kCity and kState, so a further column needs its own
    // branch before this one.
    const auto country = co_await client->GetRow<Client::Tables::DbCountryMaster>(address->Country());
    ShowIfAlive(country->Name());
  }
}

}  // namespace Kelvora::App::UI

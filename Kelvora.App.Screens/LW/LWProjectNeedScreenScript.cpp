/*
 * Shows the needs of a project one at a time, picked from a drop-down, and lets a member with the
 * Add right enter and store a new one. The load fills the options and projectNeeds_ side by side,
 * and ShowNeed turns the selected index into a stored need, a fresh unsaved one or an empty
 * screen. Edits go to currentNeed_, which the handlers look up when they run, so one set of
 * subscriptions serves whichever need is shown. Create stores the need and its link, then adds an
 * option and calls ShowNeed again. Awaited steps are followed by checks that the screen still
 * exists and still shows the same need.
 */
#include "Kelvora.App.Screens/LW/LWProjectNeedScreenScript.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbNeedPhotos.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::Screens::LW {

using Client::DbStatusMasterKeys;
using Client::PermissionsFlags;
using Client::Tables::DbNeedMaster;
using Client::Tables::DbNeedPhotos;
using Client::Tables::DbProjectNeeds;

namespace {

// Num counts from 0 and the text from 1, so Num 0 reads "Need 1". It is the link's own number, not
// its place in the list.
std::string OptionText(const DbProjectNeeds& link) { return Platform::Format("Need {0}", link.Num() + 1); }

// Whether the screen was destroyed while a step was awaited.
bool Gone(const std::weak_ptr<LWProjectNeedScreenScript>& self) {
  const auto screen = self.lock();
  return !screen || !screen->Exists();
}

}  // namespace

LWProjectNeedScreenScript::Self LWProjectNeedScreenScript::Weak() {
  return std::static_pointer_cast<LWProjectNeedScreenScript>(shared_from_this());
}

// --- the load ---

Platform::Task<> LWProjectNeedScreenScript::OnScreenLoaded(const Data::Args& data) {
  // Checked before the first await, so an incomplete scene fails at once with a clear message
  // instead of at the first use of a control. This is why later code uses these controls untested.
  if (!projectButton || !needDropdown || !headlineField || !shortDescField || !longDescField || !activeUntilCell ||
      !detailsBar || !createButton || !photosCountCell || !photosDisplay || !longDescCell || !longDescDisplay)
    throw Platform::InvalidOperationException("The need screen is missing a control.");
  spheres_ = Owner()->GetComponent<UI::SpheresPickerScript>();
  if (!spheres_) throw Platform::InvalidOperationException("The need screen has no sphere picker.");
  // The second argument is optional. With just a project given, the number stays 0 and
  // OptionOfNumber looks for the link numbered 0.
  std::int32_t number = 0;
  if (data.Count() > 1) (void)data[1].TryGet(number);

  const Self self = Weak();
  auto base = LWDisplayBaseScreenScript::OnScreenLoaded(data);
  co_await std::move(base);
  if (Gone(self)) co_return;
  const auto project = Project();

  if (const auto text = projectButton->Owner()->GetComponentInChildren<UI::KVText>())
    text->SetText(project->Name().value_or(""));
  tokens_.push_back(projectButton->OnClick().Subscribe([self] {
    const auto screen = self.lock();
    if (!screen) return;
    Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWProject, {Data::Arg(screen->Project())}));
  }));
  tokens_.push_back(longDescCell->OnClick().Subscribe([self] {
    if (const auto screen = self.lock()) screen->ShowLongDesc();
  }));

  // Both cells are set up at the same time, and the load goes on when the slower one is ready.
  std::vector<Platform::Task<>> starting;
  // The first callback opens the photos and the second adds one.
  starting.push_back(photosCountCell->Initialize(
      [self] {
        if (const auto screen = self.lock()) screen->OpenPhotos();
      },
      [self] {
        if (const auto screen = self.lock()) Platform::Forget(screen->AddPhoto());
      }));
  // The cell is set up once, yet serves each need in turn: both callbacks read currentNeed_ when
  // they are called instead of capturing a need.
  starting.push_back(activeUntilCell->Initialize(
      [self]() -> std::optional<Platform::DateTime> {
        const auto screen = self.lock();
        if (!screen || !screen->currentNeed_) return std::nullopt;
        return screen->currentNeed_->ActiveUntilDate();
      },
      [self](Platform::DateTime date) {
        const auto screen = self.lock();
        if (!screen || !screen->currentNeed_) return;
        screen->currentNeed_->SetActiveUntilDate(date);
        // The date is one of the conditions for creating, so setting it can bring up the button.
        screen->UpdateCreateButton(true);
      }));
  auto cellsReady = Platform::WhenAll(std::move(starting));
  co_await std::move(cellsReady);
  if (Gone(self)) co_return;

  // The options: the links, then the needs they name, each only with View, one after another.
  const auto client = AppManager::Database()->Client();
  // Kept in step with projectNeeds_: option i belongs to projectNeeds_[i], and the create option,
  // if present, has the index projectNeeds_.size(). ShowNeed and ShownNumber depend on this.
  std::vector<std::string> options;
  projectNeeds_.clear();
  auto reading = project->ProjectNeedsList()->TypedGetActive();
  const auto links = co_await std::move(reading);
  // A link is listed only if both it and its need can be viewed. With links numbered 0, 1 and 2
  // and no View on the second, the options are "Need 1" and "Need 3", and the create option gets
  // index 2.
  for (const auto& link : links) {
    auto linkRights = Extensions::GetPermissions(link);
    const auto linkFlags = co_await std::move(linkRights);
    if (Gone(self)) co_return;
    if (!Client::HasFlag(linkFlags, PermissionsFlags::View)) continue;
    auto loading = client->GetReference<DbNeedMaster>(link);
    const auto need = co_await std::move(loading);
    if (Gone(self)) co_return;
    auto needRights = Extensions::GetPermissions(need);
    const auto needFlags = co_await std::move(needRights);
    if (Gone(self)) co_return;
    if (!Client::HasFlag(needFlags, PermissionsFlags::View)) continue;
    options.push_back(OptionText(*link));
    projectNeeds_.push_back(link);
  }

  hasCreateOption_ = false;
  auto listRights = Extensions::GetPermissions(project->ProjectNeedsList());
  const auto listFlags = co_await std::move(listRights);
  if (Gone(self)) co_return;
  if (Client::HasFlag(listFlags, PermissionsFlags::Add)) {
    const auto fieldScript = needDropdown->Owner()->GetComponent<UI::FieldScript>();
    if (!fieldScript) throw Platform::InvalidOperationException("The need drop-down has no field.");
    auto fieldReading = fieldScript->GetField();
    const auto field = co_await std::move(fieldReading);
    if (Gone(self)) co_return;
    // Added after the links so that its index equals their count. It has no entry in
    // projectNeeds_, which is how ShowNeed recognises it.
    options.push_back(field->Value1().value_or(""));
    hasCreateOption_ = true;
  }

  needDropdown->ClearOptions();
  needDropdown->AddOptions(options);
  // Set silently and before the subscription below, so the load runs ShowNeed once, by its own
  // call, and can await it.
  needDropdown->SetValueWithoutNotify(OptionOfNumber(number));
  // The index passed in is ignored, because ShowNeed reads the drop-down's current value itself.
  tokens_.push_back(needDropdown->OnValueChanged().Subscribe([self](int) {
    if (const auto screen = self.lock()) screen->OnNeedPicked();
  }));
  needDropdown->RefreshShownValue();

  auto showing = ShowNeed();
  co_await std::move(showing);
  if (Gone(self)) co_return;

  // The field handlers are attached after the first ShowNeed, so filling the fields during the
  // load does not reach them and writes nothing back.
  tokens_.push_back(headlineField->OnValidityChanged().Subscribe([self](bool valid) {
    if (const auto screen = self.lock()) screen->UpdateCreateButton(valid);
  }));
  // The field skips its tests for an empty text and keeps its verdict while the text changes
  // between valid ones: the button follows every checked change too.
  tokens_.push_back(headlineField->OnChangedPostVal().Subscribe([self](const std::string&) {
    if (const auto screen = self.lock()) screen->UpdateCreateButton(true);
  }));
  // A headline the field refuses, or none, is not stored: a need always has one.
  tokens_.push_back(headlineField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    const auto screen = self.lock();
    if (!screen || !screen->currentNeed_ || text.empty()) return;
    screen->currentNeed_->SetHeadline(text);
    screen->UpdateCreateButton(true);
  }));
  // Unlike the headline, the two descriptions may be emptied, so their text is stored without a
  // test.
  tokens_.push_back(shortDescField->OnEndEdit().Subscribe([self](const std::string& text) {
    const auto screen = self.lock();
    if (screen && screen->currentNeed_) screen->currentNeed_->SetShortDesc(text);
  }));
  tokens_.push_back(longDescField->OnEndEdit().Subscribe([self](const std::string& text) {
    const auto screen = self.lock();
    if (screen && screen->currentNeed_) screen->currentNeed_->SetLongDesc(text);
  }));
  tokens_.push_back(createButton->OnClick().Subscribe([self] {
    if (const auto screen = self.lock()) screen->OnCreateClicked();
  }));

  // Evaluated when the data is asked for, so it names the need shown at that moment and not the
  // one the screen was opened with.
  std::function<std::vector<Data::Arg>()> returnData = [self]() -> std::vector<Data::Arg> {
    const auto screen = self.lock();
    if (!screen) return {};
    return {Data::Arg(screen->Project()), Data::Arg(screen->ShownNumber())};
  };
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(std::move(returnData));
}

// Turns a link number into an option index. With listed numbers 0 and 2, number 2 gives index 1,
// while the unlisted number 1 falls back to index 0. An index must not be used as a number, since
// hidden links leave gaps.
int LWProjectNeedScreenScript::OptionOfNumber(std::int32_t number) const {
  if (number == LastOption) return LastOption;  // the drop-down keeps it to its last option
  for (std::size_t i = 0; i < projectNeeds_.size(); ++i)
    if (projectNeeds_[i]->Num() == number) return static_cast<int>(i);
  return 0;
}

// The way back from index to link number. The create option, or an index outside the list, gives
// LastOption, which OptionOfNumber accepts, so a return to this screen selects the last option
// again. A released drop-down counts as index 0.
std::int32_t LWProjectNeedScreenScript::ShownNumber() const {
  const int option = needDropdown ? needDropdown->Value() : 0;
  if (option >= 0 && option < static_cast<int>(projectNeeds_.size()))
    return projectNeeds_[static_cast<std::size_t>(option)]->Num();
  return LastOption;
}

void LWProjectNeedScreenScript::OnNeedPicked() {
  auto showing = ShowNeed();
  // The task is already running when the popup receives it; the popup covers the time the need
  // takes to load.
  Platform::Forget(AppManager::Popups()->ShowLoading(std::move(showing), true));
}

// --- showing a need ---

void LWProjectNeedScreenScript::SetCurrentNeed(NeedPtr need) {
  currentNeed_ = std::move(need);
  if (!currentNeed_ || !spheres_) return;
  // The picker is bound once, by the first need, and later needs just replace its data. Binding
  // again would add another OnChanged subscription for each need picked.
  if (pickerBound_) {
    spheres_->SetData(currentNeed_);
    return;
  }
  spheres_->Initialize(currentNeed_);
  pickerBound_ = true;
  const Self self = Weak();
  tokens_.push_back(spheres_->OnChanged().Subscribe([self](bool complete) {
    if (const auto screen = self.lock()) screen->UpdateCreateButton(complete);
  }));
}

// Brings the whole screen in line with the selected option. It may run again before an earlier run
// has finished, so each run remembers its own option and need and stops when they are no longer
// current.
Platform::Task<> LWProjectNeedScreenScript::ShowNeed() {
  const Self self = Weak();
  // With 3 stored needs, indexes 0 to 2 are those needs and index 3 is the create option, provided
  // the member may add.
  const int option = needDropdown->Value();
  const int listed = static_cast<int>(projectNeeds_.size());
  // The create option exists only with Add: without it an empty list shows an empty screen.
  isNew = hasCreateOption_ && option == listed;
  if (!isNew && (option < 0 || option >= listed)) {
    // Cleared before the controls are emptied, so that handlers find no need to write to.
    currentProjectNeed_ = nullptr;
    currentNeed_ = nullptr;
    ShowEmpty();
    co_return;
  }
  const auto project = Project();
  LinkPtr link;
  NeedPtr need;
  // The new link and need exist just in memory until CreateSteps inserts them. The need starts
  // with the project's reason, rating and spheres.
  if (isNew) {
    link = Client::DbRow::Create<DbProjectNeeds>(DbStatusMasterKeys::Active);
    need = DbNeedMaster::Create(*AppManager::Database()->Client(), DbStatusMasterKeys::Active);
    // The owner has to be set before the rights are read further down, because those rights depend
    // on it.
    need->SetMemberRoleID(AppManager::Members()->Current()->MemberRoleID());
    need->SetReason(project->Reason());
    need->SetESRBRating(project->ESRBRating());
    // The spheres are added one by one to the need's own list, so later choices in the picker
    // leave the project's list alone.
    for (const auto sphere : project->SphereList()->Snapshot()) need->SphereList()->Add(sphere);
    AppManager::Screens()->SetScreenTitle(false);
  } else {
    link = projectNeeds_[static_cast<std::size_t>(option)];
    auto loading = AppManager::Database()->Client()->GetReference<DbNeedMaster>(link);
    need = co_await std::move(loading);
    // Another pick took over while the need was read.
    if (Gone(self) || needDropdown->Value() != option) co_return;
    AppManager::Screens()->SetScreenTitle(OptionText(*link), true);
  }
  // Link and need are replaced together, after the last check on the pick, so the two fields do
  // not end up describing different needs.
  currentProjectNeed_ = link;
  SetCurrentNeed(need);

  // The member's rights on the need: its owner (the member, for a new need) may do anything.
  auto own = Extensions::SetUIPermissions(need, {headlineField, shortDescField, longDescField, activeUntilCell});
  co_await std::move(own);
  // A newer pick has put another need in currentNeed_. Going on would write this need's texts into
  // fields that now store to that one.
  if (Gone(self) || currentNeed_ != need) co_return;
  auto photoRights = Extensions::SetUIPermissions(need->NeedPhotosList(), {photosCountCell});
  co_await std::move(photoRights);
  if (Gone(self) || currentNeed_ != need) co_return;

  headlineField->SetText(need->Headline().value_or(""));
  shortDescField->SetText(need->ShortDesc().value_or(""));
  // A new need has no long description: the field does not keep the one shown before.
  longDescField->SetText(need->LongDesc().value_or(""));
  activeUntilCell->Display(need->ActiveUntilDate());
  // Hidden first for both cases; for a new need UpdateCreateButton decides at the end whether it
  // returns.
  createButton->Owner()->SetActive(false);

  // A new need keeps the bar open and locked, since its details are needed for creating. A stored
  // one starts closed and can be opened.
  detailsBar->SetInteractable(!isNew);
  detailsBar->SetOpen(isNew);
  // Spheres can be chosen only while the need is new.
  spheres_->SetInteractable(isNew);
  spheres_->UpdateFieldsFromData();
  for (const auto& cell : cells)
    if (cell) cell->SetActive(!isNew);

  // These two are enabled after the rights were applied, so that a new need can be typed in. The
  // button is then worked out afresh, and an empty headline keeps it hidden.
  if (isNew) {
    headlineField->SetInteractable(true);
    shortDescField->SetInteractable(true);
    UpdateCreateButton(true);
    co_return;
  }
  // Tiles built for the previous need are dropped, so the next opening builds them from this one.
  photosDisplay->ResetDisplay();
  SetDisplay(longDescDisplay);
  photosCountCell->Display(*need->NeedPhotosList());
}

// Used when there is nothing to select. The texts are cleared and the inputs locked, because
// currentNeed_ is null and an edit would have nowhere to go.
void LWProjectNeedScreenScript::ShowEmpty() {
  for (const auto& cell : cells)
    if (cell) cell->SetActive(false);
  createButton->Owner()->SetActive(false);
  for (const auto& field : {headlineField, shortDescField, longDescField}) {
    field->SetText("");
    field->SetInteractable(false);
  }
  activeUntilCell->Display(std::nullopt);
  activeUntilCell->ButtonComponent()->SetInteractable(false);
  spheres_->SetInteractable(false);
  detailsBar->SetOpen(false);
  detailsBar->SetInteractable(false);
}

// The argument can only veto: false hides the button, while true means the caller has no objection
// and the other conditions are tested here. With a good headline and complete spheres but no date
// the button stays hidden, and picking the date then calls this with true and shows it.
void LWProjectNeedScreenScript::UpdateCreateButton(bool value) {
  if (!createButton) return;
  const bool ready = isNew && value && currentNeed_ && headlineField->IsValid() && !headlineField->Text().empty() &&
                     spheres_ && spheres_->GetIsComplete() && currentNeed_->ActiveUntilDate().has_value();
  createButton->Owner()->SetActive(ready);
}

void LWProjectNeedScreenScript::ShowLongDesc() {
  if (longDescDisplay) SetDisplay(longDescDisplay);
}

// --- photos ---

void LWProjectNeedScreenScript::OpenPhotos() {
  // A new need is not stored yet, so it has no photos to open.
  if (!currentNeed_ || isNew) return;
  // Held as the general list interface because OnClickCountCell is instantiated for that type, not
  // for the concrete photo list.
  std::shared_ptr<Client::IDbList> photos = currentNeed_->NeedPhotosList();
  Platform::Forget(OnClickCountCell<Client::IDbList, std::shared_ptr<Client::IDbPhotosChild>, UI::LW::PhotoItemScript>(
      std::move(photos), photosCountCell, photosDisplay));
}

Platform::Task<> LWProjectNeedScreenScript::AddPhoto() {
  const Self self = Weak();
  // The need is fixed at the tap. If the member picks another while choosing a photo, the photo
  // still goes to the one it was meant for.
  const auto need = currentNeed_;
  if (!need || isNew) co_return;
  auto picking = AppManager::Photos()->PickPhoto(false);
  const auto photo = co_await std::move(picking);
  if (!photo) co_return;  // cancelled: nothing written
  const auto role = AppManager::Members()->Current();
  auto row = Client::DbRow::Create<DbNeedPhotos>(DbStatusMasterKeys::Active);
  row->SetMemberRoleID(role->MemberRoleID());
  // The photo is stored first because the row refers to it by ID. If storing throws, no row is
  // added to the need.
  auto storing = Extensions::AddPhoto(role, photo);
  const auto photoID = co_await std::move(storing);
  row->SetMemberPhotoID(photoID);
  auto adding = need->NeedPhotosList()->Add(row);
  auto loading = AppManager::Popups()->ShowLoading(std::move(adding), true);
  co_await std::move(loading);

  // The photo has been added by now; what is skipped is just the display, which belongs to another
  // need or to a closed screen.
  if (Gone(self) || currentNeed_ != need) co_return;
  photosCountCell->Display(*need->NeedPhotosList());
  const auto panel = photosDisplay->Owner() ? photosDisplay->Owner()->Parent() : nullptr;
  // Read before the reset. An open panel is opened again by the click, which brings in the new
  // photo, while a closed one stays closed.
  const bool wasOpen = panel && CurrentDisplay() == panel;
  photosDisplay->ResetDisplay();
  if (wasOpen) photosCountCell->Click();
}

// --- creating a need ---

void LWProjectNeedScreenScript::OnCreateClicked() {
  if (creating_ || !isNew) return;  // one creation at a time: a second tap would store a second need
  Platform::Forget(Create());
}

// Wraps CreateSteps so that creating_ is released whether the steps succeed, stop early or throw.
// Without that, one failure would block further attempts on this screen.
Platform::Task<> LWProjectNeedScreenScript::Create() {
  if (creating_ || !isNew || !currentNeed_) co_return;
  const Self self = Weak();
  creating_ = true;
  // The exception is kept so that the flag and the popup are dealt with first, and is then passed
  // on to whoever holds the task.
  std::exception_ptr failure;
  try {
    auto steps = CreateSteps();
    co_await std::move(steps);
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached through the weak handle, since the screen may have been destroyed while the steps ran.
  if (const auto screen = self.lock()) screen->creating_ = false;
  if (failure) {
    // The loading popup kept up for the link's insert is closed: nothing follows it.
    AppManager::Popups()->ForceHideLoading();
    std::rethrow_exception(failure);
  }
}

// Stores in the order the rows depend on each other: the copied permission set, then the need that
// names it, then the link that names the need. Need, link and project are held locally, so the
// writes go on even if the screen closes meanwhile.
Platform::Task<> LWProjectNeedScreenScript::CreateSteps() {
  const Self self = Weak();
  const auto need = currentNeed_;
  const auto link = currentProjectNeed_;
  const auto project = Project();
  // Checked again: a stale tap on a hidden button stores nothing incomplete.
  const bool complete = headlineField->IsValid() && !need->Headline().value_or("").empty() && spheres_->GetIsComplete() &&
                        need->ActiveUntilDate().has_value();
  if (!complete) {
    createButton->Owner()->SetActive(false);
    co_return;
  }
  const auto database = AppManager::Database();
  const auto client = database->Client();

  // The need's own copy of the set that governs the project's needs.
  auto reading = Client::PermissionUtils::GetPermissionsRow(*client, project->ProjectNeedsList());
  const auto governing = co_await std::move(reading);
  auto copying = database->CopyPermissions(governing);
  const auto copy = co_await std::move(copying);
  // Set before the insert, so the need is stored with its permissions from the start.
  need->SetPermissionsID(copy->RowID());

  auto inserting = client->Insert(need);
  auto storing = AppManager::Popups()->ShowLoading(std::move(inserting), false);
  co_await std::move(storing);
  // The ID is taken from the need after its insert. The link also receives the row object itself.
  link->SetNeedID(need->RowID());
  link->SetTypedReferenceRow(need);
  auto adding = project->ProjectNeedsList()->Add(link);
  auto linking = AppManager::Popups()->ShowLoading(std::move(adding), true);
  co_await std::move(linking);

  if (Gone(self)) co_return;
  // The new option goes just before the create option, which stays last; the selected index,
  // unchanged, now stands for the new need.
  const int option = static_cast<int>(projectNeeds_.size());
  // The index was taken before this line. With 2 listed needs it is 2, the list grows to 3, and
  // the create option moves from index 2 to 3.
  projectNeeds_.push_back(link);
  auto options = needDropdown->Options();
  options.insert(options.begin() + option, Platform::OptionData{OptionText(*link), nullptr});
  needDropdown->ClearOptions();
  // The base class is named to pass the existing option entries as they are, where the load passed
  // plain texts.
  needDropdown->Platform::Dropdown::AddOptions(options);
  // Silent again: a notification would start a second ShowNeed through OnNeedPicked beside the one
  // awaited below.
  needDropdown->SetValueWithoutNotify(option);
  needDropdown->RefreshShownValue();
  // The index is now below the number of listed needs, so the same selection is shown as a stored
  // need, with its photo and long description cells.
  auto showing = ShowNeed();
  co_await std::move(showing);
}

void LWProjectNeedScreenScript::OnDestroy() {
  // Handlers are detached before the controls go. The base class does its own clean-up last, after
  // the fields of this class are released.
  tokens_.clear();
  projectButton.reset();
  needDropdown.reset();
  headlineField.reset();
  shortDescField.reset();
  longDescField.reset();
  activeUntilCell.reset();
  detailsBar.reset();
  createButton.reset();
  photosCountCell.reset();
  photosDisplay.reset();
  longDescCell.reset();
  longDescDisplay.reset();
  cells.clear();
  spheres_.reset();
  LWDisplayBaseScreenScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LW

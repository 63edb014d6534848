/*
 * Prepares what the screens working on one deliverable share. Loading runs the base class first,
 * because it supplies the project, then lists the viewable deliverables in the drop-down and
 * selects the requested one. deliverables_ and the options share their order, and the two position
 * methods rely on that to translate between option and display position. A later pick runs the
 * derived ShowDeliverable under the loading popup. The state of cells[0] tells a new row from an
 * existing one and so steers the create button.
 */
#include "Kelvora.App.Screens/LW/LWDeliverableBaseScreenScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens::LW {

using Client::Tables::DbProjectDeliverables;

Platform::Task<> LWDeliverableBaseScreenScript::OnScreenLoaded(const Data::Args& data) {
  // Without item 1 the position stays 0, which OptionOfPosition turns into the deliverable at
  // position 0 or else the first option.
  std::int32_t position = 0;
  if (data.Count() > 1) (void)data[1].TryGet(position);
  const std::weak_ptr<LWDeliverableBaseScreenScript> self =
      std::static_pointer_cast<LWDeliverableBaseScreenScript>(shared_from_this());
  auto loading = LWDisplayBaseScreenScript::OnScreenLoaded(data);
  co_await std::move(loading);
  if (!self.lock()) co_return;
  const auto project = Project();
  projectNameText->SetText(project->Name().value_or(""));

  tokens_.push_back(nameField->OnValidityChanged().Subscribe([self](bool) {
    if (const auto screen = self.lock()) screen->UpdateCreateButton();
  }));
  // The field skips its tests for an empty text and keeps its verdict while the text changes
  // between valid ones: the button follows every checked change too.
  tokens_.push_back(nameField->OnChangedPostVal().Subscribe([self](const std::string&) {
    if (const auto screen = self.lock()) screen->UpdateCreateButton();
  }));
  if (const auto button = projectNameText->GetComponentInParent<Platform::Button>()) {
    tokens_.push_back(button->OnClick().Subscribe([self] {
      const auto screen = self.lock();
      if (!screen) return;
      Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWProject, {Data::Arg(screen->Project())}));
    }));
  }

  std::vector<std::string> options;
  deliverables_.clear();
  auto sorting = Extensions::Sort(project->ProjectDeliverablesList()->TypedGetActive());
  const auto sorted = co_await std::move(sorting);
  for (const auto& deliverable : sorted) {
    auto asking = Extensions::GetPermissions(deliverable);
    const auto flags = co_await std::move(asking);
    if (!self.lock()) co_return;
    // A row that may not be viewed is left out of both lists, which keeps their indexes equal:
    // with rows A, B, C and no View on B, option 1 and deliverables_[1] are both C.
    if (!Client::HasFlag(flags, Client::PermissionsFlags::View)) continue;
    deliverables_.push_back(deliverable);
    options.push_back(Extensions::GetNumberedName(*deliverable));
  }
  // The test in the loop does not run for an empty list, so the sort's await is covered here.
  if (!self.lock()) co_return;

  for (const auto& cell : {dateStartedCell, dateCompletedCell, loggedHoursCell, loggedCostCell}) {
    auto initializing = cell->Initialize(nullptr);
    co_await std::move(initializing);
    if (!self.lock()) co_return;
  }
  // Extra options must go after the listed ones; inserted earlier, they would shift the indexes
  // away from deliverables_.
  auto adding = AddCustomDeliverableOptions(options);
  co_await std::move(adding);
  if (!self.lock()) co_return;

  deliverableDropdown->ClearOptions();
  deliverableDropdown->AddOptions(options);
  // Set silently and before the subscription, so the initial value does not start ShowDeliverable
  // ahead of the derived screen's own set-up.
  deliverableDropdown->SetValueWithoutNotify(OptionOfPosition(position));
  tokens_.push_back(deliverableDropdown->OnValueChanged().Subscribe([self](int) {
    if (const auto screen = self.lock()) screen->OnDeliverablePicked();
  }));
  deliverableDropdown->RefreshShownValue();
}

// With listed positions 3, 5 and 8, position 5 gives option 1, while 4 matches nothing and gives
// 0.
int LWDeliverableBaseScreenScript::OptionOfPosition(std::int32_t position) const {
  if (position == LastOption) return LastOption;  // the drop-down keeps it to its last option
  for (std::size_t i = 0; i < deliverables_.size(); ++i)
    if (deliverables_[i]->DisplayPosition() == position) return static_cast<int>(i);
  return 0;
}

// The reverse of OptionOfPosition: with positions 3, 5 and 8, option 1 gives 5, and option 3, past
// the list, gives LastOption. So does an empty list.
std::int32_t LWDeliverableBaseScreenScript::ShownPosition() const {
  const int option = deliverableDropdown ? deliverableDropdown->Value() : 0;
  if (option >= 0 && option < static_cast<int>(deliverables_.size()))
    return deliverables_[static_cast<std::size_t>(option)]->DisplayPosition();
  return LastOption;
}

void LWDeliverableBaseScreenScript::OnDeliverablePicked() {
  auto showing = ShowDeliverable();
  Platform::Forget(AppManager::Popups()->ShowLoading(std::move(showing), true));
}

Platform::Task<> LWDeliverableBaseScreenScript::AddCustomDeliverableOptions(std::vector<std::string>&) { co_return; }

// This changes what Creating() answers but does not refresh the create button; a caller must run
// UpdateCreateButton afterwards.
void LWDeliverableBaseScreenScript::SetCellsActive(bool active) {
  for (const auto& cell : cells)
    if (cell) cell->SetActive(active);
}

void LWDeliverableBaseScreenScript::UpdateCreateButton() {
  if (!createButton) return;
  createButton->Owner()->SetActive(nameField->IsValid() && !nameField->Text().empty() && Creating());
}

// No cells, or a null first one, counts as not creating, so the create button stays hidden.
bool LWDeliverableBaseScreenScript::Creating() const { return !cells.empty() && cells[0] && !cells[0]->ActiveSelf(); }

void LWDeliverableBaseScreenScript::OnDestroy() {
  tokens_.clear();
  LWDisplayBaseScreenScript::OnDestroy();
}

void LWDeliverableBaseScreenScript::ReplaceOptions(UI::KVDropdown& dropdown,
                                                   const std::vector<Platform::OptionData>& options, int value) {
  dropdown.ClearOptions();
  // The qualified name selects the base drop-down's AddOptions, which takes OptionData, rather
  // than the one KVDropdown is given strings through.
  dropdown.Platform::Dropdown::AddOptions(options);
  dropdown.SetValueWithoutNotify(value);
  dropdown.RefreshShownValue();
}

}  // namespace Kelvora::App::Screens::LW

/*
 * Keeps a multiple-choice list whose selection lives in the rows' toggles, with the caption
 * computed from them. InGameAwake prepares the panel and template and builds any starting rows
 * through SetOptions and AddOption. A toggle change travels from the row's ChangedEvent through
 * the subscription made in Watch to OptionChanged, which rewrites the caption and then raises the
 * row's index. The control's own pointer handlers and the triggers set up by AttachForwarding
 * share pointerOver_, which Update reads to decide whether a press closes the list.
 */
#include "TovixTools.Widgets/MultiSelectDropdown.h"

#include <algorithm>
#include <set>
#include <utility>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/UI/EventTrigger.h"

namespace TovixTools::Widgets {

using Platform::GameObject;
using Platform::ObjectHandle;
using Platform::PointerEventData;

// --- MsdOption ---

void MultiSelectDropdown::MsdOption::Initialize(const std::string& text) {
  // InGameAwake leaves the template inactive and the row is a copy of it, so the row is activated
  // here.
  auto owner = Owner();
  if (owner) owner->SetActive(true);
  // The earlier toggle is kept for comparison: a second Initialize that finds the same toggle must
  // not add another listener, or each change would raise ChangedEvent twice.
  auto previous = std::exchange(toggle_, GetComponentInChildren<Platform::Toggle>(true));
  nameText_ = GetComponentInChildren<Platform::Text>(true);
  SetText(text);
  // A listener of the row's toggle, so a copy of the row (its option with it) passes its own
  // toggle's changes on, also while its list is closed and the copy not awake.
  if (toggle_ && toggle_ != previous)
    toggle_->OnValueChanged().AddListener(std::static_pointer_cast<MsdOption>(shared_from_this()),
                                          [](MsdOption& option, bool) { option.changedEvent_.Raise(option.Text()); });
}

void MultiSelectDropdown::MsdOption::SetSelected(bool selected) {
  if (toggle_) toggle_->SetIsOn(selected);
}

void MultiSelectDropdown::MsdOption::SetText(std::string text) {
  if (nameText_) nameText_->SetText(std::move(text));
}

// --- MultiSelectDropdown ---

void MultiSelectDropdown::Awake() {
  Selectable::Awake();
  InGameAwake();
}

void MultiSelectDropdown::InGameAwake() {
  if (fields_.optionTemplate && fields_.optionTemplate->Owner()) fields_.optionTemplate->Owner()->SetActive(false);
  // The scene's caption must be saved before the first RefreshDisplay, which writes
  // defaultCaptionText_ when nothing is ticked and would otherwise blank the caption.
  if (fields_.captionText) defaultCaptionText_ = fields_.captionText->GetText();
  if (fields_.dropdown && fields_.dropdown->Owner()) {
    fields_.dropdown->Owner()->SetActive(false);
    dropdownScrollRect_ = fields_.dropdown->Owner()->GetComponentInChildren<Platform::ScrollRect>(true);
    RefreshDisplay();
  }
  std::shared_ptr<Platform::Selectable> templateSelectable;
  if (fields_.optionTemplate && fields_.optionTemplate->Owner())
    templateSelectable = fields_.optionTemplate->Owner()->GetComponent<Platform::Selectable>();
  // An object can turn up twice, with two selectables or as both a selectable and an option row; a
  // second forwarding would hand each scroll to the list twice.
  std::set<GameObject*> done;
  auto attach = [&](GameObject& object) {
    if (done.insert(&object).second) AttachForwarding(object);
  };
  auto owner = Owner();
  auto selectables = owner ? owner->GetComponentsInChildren<Platform::Selectable>(true)
                           : std::vector<std::shared_ptr<Platform::Selectable>>{};
  for (const auto& selectable : selectables) {
    if (selectable.get() == this || selectable == templateSelectable) continue;
    if (auto object = selectable->Owner()) attach(*object);
  }
  // A copied dropdown holds the copies of its original's option rows: they get what AddOption
  // gives a new row.
  std::erase(options_, nullptr);
  for (const auto& option : options_) {
    if (auto row = option->Owner()) attach(*row);
    Watch(option);
  }
  // Starting options replace rows already present, since SetOptions clears first; an empty list
  // leaves those rows in place.
  if (!fields_.startingOptions.empty()) SetOptions(fields_.startingOptions);
}

void MultiSelectDropdown::RemapReferences(const Platform::ReferenceMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(fields_, dropdownScrollRect_, options_, onValueChanged_);
}

void MultiSelectDropdown::AttachForwarding(GameObject& object) {
  // The triggers hold a handle, not a shared_ptr, so their callbacks do not keep the dropdown
  // alive; each one looks it up again and does nothing once it is gone.
  ObjectHandle<MultiSelectDropdown> self(std::static_pointer_cast<MultiSelectDropdown>(shared_from_this()));
  // A copied object keeps its (emptied) trigger: the forwarding goes there again.
  auto trigger = object.GetComponent<Platform::EventTrigger>();
  if (!trigger) trigger = object.AddComponent<Platform::EventTrigger>();
  trigger->Add(Platform::EventTriggerType::PointerEnter, [self](const PointerEventData&) {
    if (auto dropdown = self.Get()) dropdown->pointerOver_ = true;
  });
  trigger->Add(Platform::EventTriggerType::PointerExit, [self](const PointerEventData&) {
    if (auto dropdown = self.Get()) dropdown->pointerOver_ = false;
  });
  trigger->Add(Platform::EventTriggerType::Scroll, [self](const PointerEventData& data) {
    auto dropdown = self.Get();
    if (dropdown && dropdown->dropdownScrollRect_) dropdown->dropdownScrollRect_->OnScroll(data);
  });
}

void MultiSelectDropdown::SetShown(bool show) {
  if (fields_.dropdown && fields_.dropdown->Owner()) fields_.dropdown->Owner()->SetActive(show);
}

bool MultiSelectDropdown::IsShown() const {
  return fields_.dropdown && fields_.dropdown->Owner() && fields_.dropdown->Owner()->ActiveSelf();
}

void MultiSelectDropdown::AddOption(const std::string& value) {
  // Both checks come before the copying, so a throw leaves no stray row behind.
  if (!fields_.optionTemplate || !fields_.optionTemplate->Owner())
    throw Platform::InvalidOperationException("The dropdown has no option template.");
  if (!fields_.dropdownContent || !fields_.dropdownContent->Owner())
    throw Platform::InvalidOperationException("The dropdown has no content to hold its options.");
  auto row = GameObject::Instantiate(*fields_.optionTemplate->Owner(), fields_.dropdownContent->Owner());
  auto option = row->AddComponent<MsdOption>();
  option->Initialize(value);
  AttachForwarding(*row);
  Watch(option);
  // The number is the count before push_back, hence the row's own index: with two rows present,
  // Science becomes "Item 2 (Science)".
  row->SetName(Platform::Format("Item {0} ({1})", options_.size(), value));
  options_.push_back(option);
  RefreshDisplay();
}

void MultiSelectDropdown::Watch(const std::shared_ptr<MsdOption>& option) {
  ObjectHandle<MultiSelectDropdown> self(std::static_pointer_cast<MultiSelectDropdown>(shared_from_this()));
  // Held weakly because the callback is stored in the option's own event, where a shared_ptr would
  // make the option own itself. The callback ignores the text it is given: texts may repeat, the
  // object identifies the row.
  std::weak_ptr<MsdOption> changed = option;
  optionTokens_->push_back(option->ChangedEvent().Subscribe([self, changed](const std::string&) {
    auto dropdown = self.Get();
    auto which = changed.lock();
    if (dropdown && which) dropdown->OptionChanged(*which);
  }));
}

void MultiSelectDropdown::SetOptions(const std::vector<std::string>& values) {
  ClearOptions();
  for (const auto& value : values) AddOption(value);
  RefreshDisplay();
}

void MultiSelectDropdown::ClearOptions() {
  // Rows are reached through their options, so they are destroyed before options_ is emptied;
  // RefreshDisplay then finds nothing ticked and restores the default caption.
  for (const auto& option : options_)
    if (auto row = option->Owner()) Platform::Destroy(row);
  options_.clear();
  optionTokens_->clear();
  RefreshDisplay();
}

void MultiSelectDropdown::RefreshDisplay() {
  std::vector<std::shared_ptr<MsdOption>> selected;
  // Goes by list order, not by the order of ticking: with Arts, Business and Science, ticking
  // Science and then Arts gives "Arts Science".
  for (const auto& option : options_)
    if (option->Selected()) selected.push_back(option);
  if (!selected.empty())
    RefreshDisplay(selected);
  else if (fields_.captionText)
    fields_.captionText->SetText(defaultCaptionText_);
}

void MultiSelectDropdown::RefreshDisplay(const std::vector<std::shared_ptr<MsdOption>>& selected) {
  if (!fields_.captionText) return;
  std::string caption;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (i > 0) caption += ' ';
    caption += selected[i]->Text();
  }
  fields_.captionText->SetText(caption);
}

// The caption is already up to date when listeners run. The index is found by address, and an
// option that is not in options_ yields -1.
void MultiSelectDropdown::OptionChanged(const MsdOption& option) {
  RefreshDisplay();
  auto it = std::find_if(options_.begin(), options_.end(), [&](const auto& o) { return o.get() == &option; });
  OnOptionChanged(it == options_.end() ? -1 : static_cast<int>(it - options_.begin()));
}

void MultiSelectDropdown::OnOptionChanged(int index) { onValueChanged_.Raise(index); }

void MultiSelectDropdown::OnPointerClick(const PointerEventData&) {
  // Interactability gates the click alone; submit and cancel close the list regardless.
  if (IsInteractable()) SetShown(!IsShown());
}

void MultiSelectDropdown::OnSubmit(const PointerEventData&) { SetShown(false); }
void MultiSelectDropdown::OnCancel(const PointerEventData&) { SetShown(false); }

void MultiSelectDropdown::OnPointerDown(const PointerEventData& data) {
  pointerOver_ = true;
  Selectable::OnPointerDown(data);
}

void MultiSelectDropdown::OnPointerEnter(const PointerEventData& data) {
  pointerOver_ = true;
  Selectable::OnPointerEnter(data);
}

void MultiSelectDropdown::OnPointerExit(const PointerEventData& data) {
  pointerOver_ = false;
  Selectable::OnPointerExit(data);
}

void MultiSelectDropdown::Update() {
  // Ticking several rows one after another leaves the list open, because AttachForwarding makes a
  // pointer over a row count as over the dropdown.
  if (Platform::Input::GetMouseButtonDown(0) && IsShown() && !pointerOver_) SetShown(false);
}

}  // namespace TovixTools::Widgets

/*
 * Lets an administrator browse the sphere graph and edit it, one sphere at a time. Loading the
 * screen flattens the graph into a list behind the selector and subscribes the fields; choosing an
 * entry runs SetSphere, which fills the form, and later edits go to that sphere's row, its graph
 * edges or its hashtag. A new sphere is a row at the end of the list that collects parents and
 * weights locally until AddSphere inserts it. The flag update is off while code fills the form, so
 * that its own changes are not taken for edits. Work that waits checks afterwards that the screen
 * still exists.
 */
#include "Kelvora.App.Screens/SphereManagerScreenScript.h"

#include <algorithm>
#include <any>
#include <charconv>
#include <cmath>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::Screens {

using Client::DbStatusMasterKeys;
using Client::Tables::DbHashtagMaster;
using Client::Tables::DbSphereMaster;
using Category = Client::Tables::DbSphereCategories::Keys;
using UI::KVInputField;

namespace {

// The order matters: an option's index plus one is stored as the category, so "Standard", at index
// 2, is category 3. SetSphere subtracts one to go back.
const std::vector<std::string> kCategoryNames{"Primary", "Static", "Standard", "Specialty", "Dynamic"};

// Changes only the ASCII letters A to Z; other bytes, such as those of multi-byte UTF-8
// characters, pass through unchanged.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

bool IsPrimary(const DbSphereMaster& sphere) { return sphere.SphereCategory() == static_cast<std::int32_t>(Category::Primary); }

}  // namespace

// Works only while a shared_ptr owns this component, so it cannot be called from the constructor.
std::shared_ptr<SphereManagerScreenScript> SphereManagerScreenScript::Self() {
  return std::static_pointer_cast<SphereManagerScreenScript>(shared_from_this());
}

// Null when the index is outside the list. Callers hold the returned pointer across waits and
// compare it with a fresh call to see whether the selection has moved.
SphereManagerScreenScript::SpherePtr SphereManagerScreenScript::CurrSphere() const {
  if (currIndex < 0 || currIndex >= static_cast<int>(spheres.size())) return nullptr;
  return spheres[static_cast<std::size_t>(currIndex)];
}

// Null stands both for a graph that is not set and for an ID the graph does not know.
std::shared_ptr<Data::SphereNode> SphereManagerScreenScript::NodeOf(std::int64_t id) const {
  std::shared_ptr<Data::SphereNode> node;
  if (graph && graph->TryGetNode(id, node)) return node;
  return nullptr;
}

Platform::Task<> SphereManagerScreenScript::OnScreenLoaded(const Data::Args&) {
  // Only an administrator edits the graph: anyone else sees nothing editable and goes back.
  if (!AppManager::HasMembers() || !AppManager::Members()->AdminMode()) {
    if (form) form->SetActive(false);
    if (sphereDropdown) sphereDropdown->Owner()->SetActive(false);
    Platform::Log::Warning("The sphere manager needs admin mode.");
    Platform::Forget(AppManager::Screens()->GoBack());
    co_return;
  }
  // The handlers below capture this weak pointer and lock it on each call, so a subscription does
  // not keep the screen alive and a late event does nothing.
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  graph = AppManager::Spheres()->GetGraph();

  // "New Sphere" has to be option 0 and the spheres have to follow in list order, because the rest
  // of the code takes spheres[i] to be option i + 1.
  sphereDropdown->ClearOptions();
  sphereDropdown->AddOptions(std::vector<std::string>{NewSphereOption});
  spheres.clear();
  for (const auto& primary : AppManager::Spheres()->PrimarySpheres()) {
    std::vector<std::int64_t> path;
    AddExistingSphere(primary, path);
  }
  tokens_.push_back(sphereDropdown->OnValueChanged().Subscribe([self](int index) {
    if (const auto screen = self.lock()) Platform::Forget(screen->SetSphere(index));
  }));
  Platform::Forget(SetIcons());

  // A sphere listed under several parents is offered only once as a parent. Options are matched by
  // position, so parentSphereOptions and the drop-down must keep the same order. The stable sort
  // keeps the list order within a category.
  parentSphereOptions.clear();
  for (const auto& sphere : spheres)
    if (std::find(parentSphereOptions.begin(), parentSphereOptions.end(), sphere) == parentSphereOptions.end())
      parentSphereOptions.push_back(sphere);
  std::stable_sort(parentSphereOptions.begin(), parentSphereOptions.end(),
                   [](const SpherePtr& a, const SpherePtr& b) { return a->SphereCategory() < b->SphereCategory(); });
  parentsDropdown->SetOptions(parentSphereOptions);
  tokens_.push_back(parentsDropdown->OnValueChanged().Subscribe([self](int index) {
    if (const auto screen = self.lock()) screen->OnParentToggled(index);
  }));

  categoryDropdown->ClearOptions();
  categoryDropdown->AddOptions(kCategoryNames);
  // SetSphere's own changes are ignored through update. After a real change the entry is judged
  // again, since a primary sphere needs no parent and the others do.
  tokens_.push_back(categoryDropdown->OnValueChanged().Subscribe([self](int option) {
    const auto screen = self.lock();
    if (!screen || !screen->update || !screen->CurrSphere()) return;
    screen->CurrSphere()->SetSphereCategory(option + 1);
    screen->ValidateEntry(true);
  }));

  nameField->AddAlertedValidityTest(
      [self](const std::string& text) {
        const auto screen = self.lock();
        return screen && screen->NameValid(text);
      },
      KVInputField::DbKey::InvalidAlert);
  // The test needs nothing from the screen, because ParseWeight is static; the name test above has
  // to lock the screen, as it compares with the current sphere's siblings.
  weightField->AddAlertedValidityTest([](const std::string& text) { return ParseWeight(text).has_value(); },
                                      KVInputField::DbKey::InvalidAlert);
  hashtagField->AddAlertedValidityTest([](const std::string& text) { return IDatabaseManager::HashtagValid(text); },
                                       KVInputField::DbKey::InvalidAlert);
  for (const auto& field : {nameField, weightField, hashtagField})
    tokens_.push_back(field->OnValidityChanged().Subscribe([self](bool valid) {
      if (const auto screen = self.lock()) screen->ValidateEntry(valid);
    }));
  // Only a name that passed the tests is written, so a refused one stays in the field and the row
  // keeps its former name.
  tokens_.push_back(nameField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock()) screen->Rename(text);
  }));
  tokens_.push_back(weightParentDropdown->OnValueChanged().Subscribe([self](int option) {
    if (const auto screen = self.lock()) screen->ShowWeight(option);
  }));
  tokens_.push_back(weightField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock()) screen->WriteWeight(text);
  }));
  tokens_.push_back(hashtagField->OnChangedPostVal().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock()) Platform::Forget(screen->HashtagTyped(text));
  }));
  tokens_.push_back(hashtagField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock()) Platform::Forget(screen->HashtagEntered(text));
  }));
  tokens_.push_back(confirmAddHashtagButton->OnClick().Subscribe([self] {
    if (const auto screen = self.lock()) Platform::Forget(screen->ConfirmHashtag());
  }));
  tokens_.push_back(cancelAddHashtagButton->OnClick().Subscribe([self] {
    if (const auto screen = self.lock()) Platform::Forget(screen->CancelHashtag());
  }));
  tokens_.push_back(editHashtagButton->OnClick().Subscribe([self] {
    if (const auto screen = self.lock()) Platform::Forget(screen->EditHashtag());
  }));
  tokens_.push_back(shortDescField->OnEndEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock(); screen && screen->CurrSphere()) screen->CurrSphere()->SetShortDesc(text);
  }));
  tokens_.push_back(longDescField->OnEndEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock(); screen && screen->CurrSphere()) screen->CurrSphere()->SetLongDesc(text);
  }));
  tokens_.push_back(urlField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock(); screen && screen->CurrSphere()) screen->CurrSphere()->SetURL(text);
  }));
  // SetSphere sets this toggle from the row while update is off; without the check that would be
  // written back as an edit.
  tokens_.push_back(activeToggle->OnValueChanged().Subscribe([self](bool on) {
    const auto screen = self.lock();
    if (!screen || !screen->update || !screen->CurrSphere()) return;
    screen->CurrSphere()->SetStatus(on ? DbStatusMasterKeys::Active : DbStatusMasterKeys::Inactive);
  }));
  tokens_.push_back(sphereIconButton->OnClick().Subscribe([self] {
    if (const auto screen = self.lock()) Platform::Forget(screen->SetIcon());
  }));
  tokens_.push_back(addSphereButton->OnClick().Subscribe([self] {
    if (const auto screen = self.lock()) Platform::Forget(AppManager::Popups()->ShowLoading(screen->AddSphere(), true));
  }));

  // The first sphere; with none yet, "New Sphere", so that the first one can be made.
  if (spheres.empty()) {
    // The value is set without an event, so SetSphere is called by hand. In the other branch
    // SetValue raises the event, which reaches SetSphere through the subscription made above; that
    // is why the selection comes last.
    sphereDropdown->SetValueWithoutNotify(0);
    sphereDropdown->RefreshShownValue();
    Platform::Forget(SetSphere(0));
  } else {
    sphereDropdown->SetValue(1);
  }
  co_return;
}

// Lists the sphere and then, depth first, what lies below it, so that descendants follow their
// ancestor. The path holds only the ancestors of the current call: a sphere with two parents is
// listed under both, while with A above B and B above A the second A is stopped. A sphere without
// a node is listed without children.
void SphereManagerScreenScript::AddExistingSphere(const SpherePtr& sphere, std::vector<std::int64_t>& path) {
  // A sphere already on the path closes a cycle in the data: it is not listed again under it.
  if (std::find(path.begin(), path.end(), sphere->RowID()) != path.end()) return;
  spheres.push_back(sphere);
  sphereDropdown->AddOptions(std::vector<std::string>{sphere->Name().value_or("")});
  const auto node = NodeOf(sphere->RowID());
  if (!node) return;
  std::vector<SpherePtr> children;
  for (const auto& edge : node->Edges()) {
    // Both directions of a link are stored as edges; those that lead to a parent are skipped so
    // that the walk only goes down.
    if (edge->ToParent()) continue;
    if (const auto child = NodeOf(edge->End())) children.push_back(child->Contents());
  }
  std::stable_sort(children.begin(), children.end(), [](const SpherePtr& a, const SpherePtr& b) {
    if (a->SphereCategory() != b->SphereCategory()) return a->SphereCategory() < b->SphereCategory();
    return a->Name().value_or("") < b->Name().value_or("");
  });
  // Pushed for the children and popped after them, so that siblings do not see this sphere as
  // their ancestor.
  path.push_back(sphere->RowID());
  for (const auto& child : children) AddExistingSphere(child, path);
  path.pop_back();
}

// Makes the option at index the current sphere and fills the form from it. Each wait is followed
// by a check that the same sphere is still selected; if not, this call stops and leaves the form,
// and the turning on of update, to the call that replaced it.
Platform::Task<> SphereManagerScreenScript::SetSphere(int index) {
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  // The row of a new sphere that was not added is dropped when the selection changes. It is always
  // the last one, so the positions of the others do not move.
  if (isNewSphere && !spheres.empty()) spheres.pop_back();
  isNewSphere = index == 0;
  refusedParent_ = false;
  if (isNewSphere) {
    // Taken before the push, so it is the position the new row gets: with 3 spheres listed, the
    // new one is at 3. For a listed sphere, option 3 is spheres[2].
    currIndex = static_cast<int>(spheres.size());
    auto row = Client::DbRow::Create<DbSphereMaster>(DbStatusMasterKeys::Active);
    row->SetSphereCategory(static_cast<std::int32_t>(Category::Standard));
    spheres.push_back(std::move(row));
  } else {
    currIndex = index - 1;
  }
  const auto sphere = CurrSphere();
  if (!sphere) co_return;
  addSphereButton->Owner()->SetActive(isNewSphere);
  // From here until the form is filled, the changes made by this code are ignored by the handlers
  // that write to the sphere.
  update = false;

  nameField->SetText(sphere->Name().value_or(""));
  categoryDropdown->SetValueWithoutNotify(sphere->SphereCategory() - 1);
  categoryDropdown->RefreshShownValue();
  shortDescField->SetText(sphere->ShortDesc().value_or(""));
  longDescField->SetText(sphere->LongDesc().value_or(""));
  urlField->SetText(sphere->URL().value_or(""));
  confirmAddHashtagPanel->SetActive(false);
  // A hashtag keeps a list of the row IDs of its spheres, and AddSphere reads a new sphere's ID
  // only after the insert, so the hashtag can be edited only afterwards.
  hashtagRow->SetActive(!isNewSphere);
  if (!isNewSphere) {
    auto showing = ShowHashtag();
    co_await std::move(showing);
    if (self.expired() || CurrSphere() != sphere) co_return;
  }

  // A primary sphere has no parents, so its parent and weight rows are hidden; its active toggle
  // is hidden too and its category is locked.
  const bool sub = !IsPrimary(*sphere);
  parentsRow->SetActive(sub);
  weightRow->SetActive(sub);
  activeToggle->Owner()->SetActive(sub);
  categoryDropdown->SetInteractable(sub);
  weightParentRow->SetActive(false);
  if (sub) {
    const auto& parents = sphere->ParentSphereList();
    for (std::size_t i = 0; i < parentSphereOptions.size() && i < parentsDropdown->Options().size(); ++i)
      parentsDropdown->Options()[i]->SetSelected(parents && parents->Contains(parentSphereOptions[i]->RowID()));
    const bool hasParents = parents && parents->Count() > 0;
    weightParentRow->SetActive(hasParents);
    weightRow->SetActive(hasParents);
    // The weight drop-down lists only the chosen parents, so it is rebuilt for this sphere and
    // starts at the first of them.
    if (hasParents) {
      auto resetting = ResetWeightDropdown(true);
      co_await std::move(resetting);
      if (self.expired() || CurrSphere() != sphere) co_return;
    }
    activeToggle->SetIsOn(sphere->Status() == DbStatusMasterKeys::Active);
  }
  // Edits count again from here. The name is then tested against the sphere now selected, before
  // ValidateEntry reads the result for the add button.
  update = true;
  nameField->UpdateAutoValidity();
  ValidateEntry(true);
}

void SphereManagerScreenScript::OnParentToggled(int index) {
  if (!update) return;
  Platform::Forget(ToggleParent(index));
}

// Walks down from id over the child edges and reports whether it meets candidate; id itself
// counts. With 3 above 5 and 5 above 7, candidate 7 and id 3 give true after visiting 3, 5 and 7.
// The set of seen IDs ends the walk even when the data already contains a cycle.
bool SphereManagerScreenScript::IsSelfOrDescendant(std::int64_t candidate, std::int64_t id) const {
  std::vector<std::int64_t> pending{id};
  std::unordered_set<std::int64_t> seen;
  while (!pending.empty()) {
    const auto current = pending.back();
    pending.pop_back();
    if (current == candidate) return true;
    if (!seen.insert(current).second) continue;
    if (const auto node = NodeOf(current))
      for (const auto& edge : node->Edges())
        if (!edge->ToParent()) pending.push_back(edge->End());
  }
  return false;
}

// Adds or removes the parent at index, according to whether its option is now selected. A new
// sphere has no node yet, so its parents are kept only in its own list; for an existing sphere the
// graph's edges are changed, and the parent list is read again afterwards.
Platform::Task<> SphereManagerScreenScript::ToggleParent(int index) {
  const auto sphere = CurrSphere();
  if (!sphere || index < 0 || index >= static_cast<int>(parentSphereOptions.size())) co_return;
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  const auto parent = parentSphereOptions[static_cast<std::size_t>(index)];
  const auto option = parentsDropdown->Options()[static_cast<std::size_t>(index)];
  const auto parentID = parent->RowID();
  if (isNewSphere && !sphere->ParentSphereList())
    sphere->SetParentSphereList(std::make_shared<Client::RegistrableList<std::int64_t>>());
  const auto parentCount = [&sphere] { return sphere->ParentSphereList() ? sphere->ParentSphereList()->Count() : 0; };
  // A refusal lasts only until the next toggle; while it is set, ValidateEntry marks the parents
  // as invalid.
  refusedParent_ = false;
  if (option->Selected()) {
    // Making a descendant, or the sphere itself, its parent would lead back to the sphere. With 3
    // above 5, choosing 5 as a parent of 3 is refused. A new sphere has nothing below it and needs
    // no check.
    if (!isNewSphere && IsSelfOrDescendant(parentID, sphere->RowID())) {
      // The edge would close a cycle: refused, nothing written.
      refusedParent_ = true;
      // Clearing the selection raises the same event as a click; with update off, OnParentToggled
      // does not take it for the removal of a parent.
      update = false;
      option->SetSelected(false);
      update = true;
      ValidateEntry(false);
      co_return;
    }
    if (isNewSphere) {
      sphere->ParentSphereList()->Add(parentID);
    } else {
      // A link is two edges, one each way, and the first value tells whether the edge leads to the
      // parent: false from parent to child, true from child to parent.
      graph->AddDirectedEdge(parentID, sphere->RowID(), {std::any(false)});
      graph->AddDirectedEdge(sphere->RowID(), parentID, {std::any(true)});
    }
    // A new sphere's parents are listed too, so that each one's weight can be chosen.
    auto resetting = ResetWeightDropdown(parentCount() == 1);
    co_await std::move(resetting);
    if (self.expired()) co_return;
  } else {
    // The position has to be found before the removal. It is also the parent's option in the
    // weight drop-down, which is built in the order of this list.
    const auto k = sphere->ParentSphereList() ? sphere->ParentSphereList()->IndexOf(parentID) : -1;
    if (k < 0) co_return;
    if (isNewSphere) {
      sphere->ParentSphereList()->RemoveAt(k);
    } else {
      // Both directions are removed; one left behind would still link the spheres for any walk
      // that starts at that end.
      if (const auto node = NodeOf(parentID)) node->RemoveEdge(sphere->RowID());
      if (const auto node = NodeOf(sphere->RowID())) node->RemoveEdge(parentID);
    }
    if (parentCount() > 0) {
      const bool shown = weightParentDropdown->Value() == k;
      auto resetting = ResetWeightDropdown(shown);
      co_await std::move(resetting);
      if (self.expired()) co_return;
    }
  }
  // The set of siblings has changed, so the name is tested again: a typed "Art" that was refused
  // because a parent already has a child "Art" passes once that parent is unticked.
  nameField->UpdateAutoValidity();
  const bool hasParents = parentCount() > 0;
  weightParentRow->SetActive(hasParents);
  weightRow->SetActive(hasParents);
  ValidateEntry(true);
}

// Rebuilds the drop-down from the current sphere's parents, with names and icons. The options are
// collected first and swapped in after the last wait, so the old ones stay usable while icons
// load.
Platform::Task<> SphereManagerScreenScript::ResetWeightDropdown(bool resetSelected) {
  const auto sphere = CurrSphere();
  if (!sphere) co_return;
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  // A copy is needed because the list may change while the loop waits for icons.
  const auto ids = sphere->ParentSphereList() ? sphere->ParentSphereList()->Snapshot() : std::vector<std::int64_t>{};
  std::vector<Platform::OptionData> options;
  for (const auto id : ids) {
    Platform::OptionData option;
    if (const auto node = NodeOf(id)) {
      option.Text = node->Contents()->Name().value_or("");
      auto icon = node->GetIcon();
      option.Image = co_await std::move(icon);
      if (self.expired()) co_return;
    }
    // A parent without a node still gets an empty option, since ShowWeight and WriteWeight use the
    // option's index as the position in the parent list.
    options.push_back(std::move(option));
  }
  const int shown = weightParentDropdown->Value();
  weightParentDropdown->ClearOptions();
  weightParentDropdown->Platform::Dropdown::AddOptions(options);
  // An index beyond a shortened list falls back to the first option: with 2 shown and two options
  // left, 2 >= 2. The value is set without an event, so ShowWeight is called directly.
  if (resetSelected || shown >= static_cast<int>(options.size())) {
    weightParentDropdown->SetValueWithoutNotify(0);
    ShowWeight(0);
  } else {
    weightParentDropdown->SetValueWithoutNotify(shown);
  }
  weightParentDropdown->RefreshShownValue();
}

// The weight belongs to the edge from the parent down to this sphere, so it is looked up on the
// parent's node. Without such an edge 1 is shown. A new sphere has no edges: its weights are in
// newSphereWeights, where a parent first shown is entered with 1 and one already set keeps its
// value.
void SphereManagerScreenScript::ShowWeight(int option) {
  const auto sphere = CurrSphere();
  if (!sphere || !sphere->ParentSphereList() || option < 0 || option >= sphere->ParentSphereList()->Count()) return;
  const auto parentID = sphere->ParentSphereList()->Get(option);
  float weight = 1.F;
  if (isNewSphere) {
    weight = newSphereWeights.try_emplace(parentID, 1.F).first->second;
  } else if (const auto node = NodeOf(parentID)) {
    for (const auto& edge : node->Edges())
      if (!edge->ToParent() && edge->End() == sphere->RowID()) {
        weight = edge->Weight();
        break;
      }
  }
  weightField->SetText(fmt::format("{}", weight));
}

// Accepts a finite number from 0 up, written with a point, and only if the whole text is used:
// "0.5" gives 0.5, while "1,5" and "1e3" stop after the 1 and are refused. Being from_chars, it
// ignores the locale and takes no leading space or plus sign.
std::optional<float> SphereManagerScreenScript::ParseWeight(const std::string& text) {
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// The counterpart of ShowWeight: it writes to the place that one reads. The text is parsed again,
// so nothing is written unless it is a valid weight and the selected option still has a parent.
void SphereManagerScreenScript::WriteWeight(const std::string& text) {
  const auto sphere = CurrSphere();
  const auto weight = ParseWeight(text);
  const int option = weightParentDropdown->Value();
  if (!sphere || !weight || !sphere->ParentSphereList() || option < 0 || option >= sphere->ParentSphereList()->Count())
    return;
  const auto parentID = sphere->ParentSphereList()->Get(option);
  if (isNewSphere) {
    newSphereWeights[parentID] = *weight;
    return;
  }
  if (const auto node = NodeOf(parentID))
    for (const auto& edge : node->Edges())
      if (!edge->ToParent() && edge->End() == sphere->RowID()) {
        edge->SetWeight(*weight);
        return;
      }
}

// A name must not be empty or equal to that of another child of any of the sphere's parents; the
// comparison is exact, including case. The sphere's present name passes without a look at the
// siblings. With no parent list there are no siblings to compare.
bool SphereManagerScreenScript::NameValid(const std::string& text) const {
  const auto sphere = CurrSphere();
  if (text.empty()) return false;
  if (!sphere || text == sphere->Name().value_or("")) return true;
  if (!sphere->ParentSphereList()) return true;
  for (const auto parentID : sphere->ParentSphereList()->Snapshot()) {
    const auto parent = NodeOf(parentID);
    if (!parent || !parent->Contents()->ChildSphereList()) continue;
    for (const auto childID : parent->Contents()->ChildSphereList()->Snapshot()) {
      const auto child = NodeOf(childID);
      if (child && child->Contents() != sphere && child->Contents()->Name().value_or("") == text) return false;
    }
  }
  return true;
}

// An existing sphere's caption in the selector follows its name. A new one is still shown as "New
// Sphere", so there is no caption to change until it is added.
void SphereManagerScreenScript::Rename(const std::string& text) {
  const auto sphere = CurrSphere();
  if (!sphere || text == sphere->Name().value_or("")) return;
  sphere->SetName(text);
  if (!isNewSphere) RelabelSphere(sphere, text, nullptr, false);
}

// Changes the entries of one sphere and puts the options back with the selection unchanged and no
// event, so the form is not loaded again. The loop does not stop at the first match, because a
// sphere is listed once under each parent. No text means the caption stays; setImage is separate
// because a null image is a value too.
void SphereManagerScreenScript::RelabelSphere(const SpherePtr& sphere, const std::optional<std::string>& text,
                                              const std::shared_ptr<Platform::Sprite>& image, bool setImage) {
  auto options = sphereDropdown->Options();
  for (std::size_t i = 0; i < spheres.size() && i + 1 < options.size(); ++i) {
    if (spheres[i] != sphere) continue;
    if (text) options[i + 1].Text = *text;
    if (setImage) options[i + 1].Image = image;
  }
  const int value = sphereDropdown->Value();
  sphereDropdown->ClearOptions();
  sphereDropdown->Platform::Dropdown::AddOptions(options);
  sphereDropdown->SetValueWithoutNotify(value);
  sphereDropdown->RefreshShownValue();
}

// The argument is not used: the state is worked out anew from the sphere and the fields, so any
// handler may call this. A primary sphere needs no parent, the others at least one, and an
// existing sphere must not be its own. The add button can be used only for a new sphere.
void SphereManagerScreenScript::ValidateEntry(bool) {
  const auto sphere = CurrSphere();
  if (!sphere) return;
  const auto& parents = sphere->ParentSphereList();
  const bool hasParents = parents && parents->Count() > 0;
  const bool parentsValid =
      !refusedParent_ &&
      (IsPrimary(*sphere) || (hasParents && (isNewSphere || !parents->Contains(sphere->RowID()))));
  parentsDropdown->SetIsValid(parentsValid);
  addSphereButton->SetInteractable(isNewSphere && parentsValid && weightField->IsValid() && nameField->IsValid());
}

// Inserts the new sphere, links it into the graph, writes the graph to its file and then selects
// the sphere as an existing one.
Platform::Task<> SphereManagerScreenScript::AddSphere() {
  const auto sphere = CurrSphere();
  if (!isNewSphere || !sphere) co_return;
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  // The graph and the weights are copied to locals before the wait, so the linking and the file
  // are completed even if the screen is left during the insert.
  const auto sphereGraph = graph;
  const auto weights = newSphereWeights;
  auto inserting = AppManager::Database()->Client()->Insert(sphere);
  co_await std::move(inserting);
  // The ID is read only after the insert, and the node is added before the edges that refer to it.
  const auto id = sphere->RowID();
  sphereGraph->AddNode(id, sphere);
  const auto parents = sphere->ParentSphereList() ? sphere->ParentSphereList()->Snapshot() : std::vector<std::int64_t>{};
  for (const auto parentID : parents) {
    // A weight is entered only for a parent whose weight was shown or written; the others get 1.
    const auto found = weights.find(parentID);
    const float weight = found != weights.end() ? found->second : 1.F;
    sphereGraph->AddDirectedEdge(id, parentID, {std::any(true), std::any(false)});
    // The weight goes on the edge from parent to child, the one ShowWeight reads for an existing
    // sphere.
    sphereGraph->AddDirectedEdge(parentID, id, {std::any(false), std::any(true), std::any(weight)});
  }
  (void)FileUtils::WriteFile(Settings::SphereFile(), Data::SphereGraph::FileType,
                             [&sphereGraph] { return sphereGraph->Write(); });
  const auto screen = self.lock();
  if (!screen) co_return;
  screen->sphereDropdown->AddOptions(std::vector<std::string>{sphere->Name().value_or("")});
  // Cleared before the selection changes, or SetSphere would drop the row just inserted. With 3
  // spheres before, the new row is spheres[3] and its option 4, the last one, so SetValue selects
  // it.
  screen->isNewSphere = false;
  screen->sphereDropdown->SetValue(static_cast<int>(screen->sphereDropdown->Options().size()) - 1);
}

Platform::Task<> SphereManagerScreenScript::SetIcons() {
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  // A copy, since selecting or leaving "New Sphere" changes the list while icons load. Those
  // changes happen only at its end, so the positions of the loaded icons still fit.
  const auto listed = spheres;
  std::vector<std::shared_ptr<Platform::Sprite>> icons;
  for (const auto& sphere : listed) {
    std::shared_ptr<Platform::Sprite> icon;
    const auto node = NodeOf(sphere->RowID());
    if (node) {
      auto loading = node->GetIcon();
      icon = co_await std::move(loading);
      if (self.expired()) co_return;
    }
    // A null icon is stored for a sphere without a node, so that icons[i] keeps belonging to
    // option i + 1.
    icons.push_back(std::move(icon));
  }
  // The screen is held from here on: it may be left while the icons load.
  const auto screen = self.lock();
  if (!screen || !screen->Exists() || !screen->sphereDropdown || !screen->sphereDropdown->Exists()) co_return;
  const auto dropdown = screen->sphereDropdown;
  // The options are read after the loading, so that captions changed or added in the meantime are
  // kept.
  auto options = dropdown->Options();
  for (std::size_t i = 0; i < icons.size() && i + 1 < options.size(); ++i) options[i + 1].Image = icons[i];
  const int value = dropdown->Value();
  dropdown->ClearOptions();
  dropdown->Platform::Dropdown::AddOptions(options);
  dropdown->SetValueWithoutNotify(value);
  dropdown->RefreshShownValue();
}

// Lets the user pick a photo and sets it as the icon on the sphere's node, which a new sphere does
// not have. When no photo comes back nothing changes. The sphere is held across the waits, so its
// own entries get the picture even if another one has been selected since.
Platform::Task<> SphereManagerScreenScript::SetIcon() {
  const auto sphere = CurrSphere();
  if (isNewSphere || !sphere) co_return;
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  const auto node = NodeOf(sphere->RowID());
  if (!node) co_return;
  auto picking = AppManager::Photos()->PickPhoto(true);
  auto photo = co_await std::move(picking);
  if (!photo) co_return;
  auto setting = node->SetIcon(photo);
  co_await std::move(setting);
  if (const auto screen = self.lock()) screen->RelabelSphere(sphere, std::nullopt, photo, true);
}

void SphereManagerScreenScript::Update() {
  if (!sphereDropdown || sphereDropdown->Options().size() <= 1) return;
  // The arrows move the selection only while no text field of the form is being typed in.
  for (const auto& field : {nameField, weightField, shortDescField, longDescField, urlField, hashtagField})
    if (field && field->IsFocused()) return;
  // The count includes "New Sphere", and the selection wraps at both ends: with 4 options, down
  // from 3 goes to 0 and up from 0 goes to 3. SetValue raises the event that loads the sphere.
  const int count = static_cast<int>(sphereDropdown->Options().size());
  const int value = sphereDropdown->Value();
  if (Platform::Input::GetKeyDown(Platform::KeyCode::DownArrow)) {
    sphereDropdown->SetValue(value >= count - 1 ? 0 : value + 1);
  } else if (Platform::Input::GetKeyDown(Platform::KeyCode::UpArrow)) {
    sphereDropdown->SetValue(value <= 0 ? count - 1 : value - 1);
  }
}

void SphereManagerScreenScript::OnDestroy() { tokens_.clear(); }

// Hashtags.

Platform::Task<> SphereManagerScreenScript::ShowHashtag() {
  const auto sphere = CurrSphere();
  if (!sphere) co_return;
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  auto reading = Extensions::GetHashtag(sphere);
  const auto tag = co_await std::move(reading);
  // The answer may arrive after another sphere was selected; it must not fill that one's field.
  if (const auto screen = self.lock(); screen && screen->CurrSphere() == sphere)
    screen->hashtagField->SetText(tag.value_or(""));
}

// The text is taken by value because the coroutine uses it after the event that passed it may be
// over. Text with capitals is replaced by its lower-case form and the call ends there. Otherwise
// the edit button is enabled only while the field is valid and holds the sphere's stored hashtag.
Platform::Task<> SphereManagerScreenScript::HashtagTyped(std::string text) {
  const auto lower = Lower(text);
  if (lower != text) {
    hashtagField->SetText(lower);
    co_return;
  }
  const auto sphere = CurrSphere();
  if (!sphere || isNewSphere) co_return;
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  // Each lookup takes a number, shared with HashtagEntered. If this one took 5 and an end of edit
  // then took 6, the answer for 5 is dropped.
  const auto turn = ++hashtagTurn_;
  auto reading = Extensions::GetHashtag(sphere);
  const auto tag = co_await std::move(reading);
  // A later edit's answer (an end of edit that already enabled the button) is not overwritten.
  if (self.expired() || turn != hashtagTurn_) co_return;
  editHashtagButton->SetInteractable(hashtagField->IsValid() && tag && *tag == hashtagField->Text());
}

// A hashtag that exists is set at once; for one that does not, the panel takes the row's place and
// asks, and nothing is written until ConfirmHashtag. The sphere is held from the start, so the
// hashtag goes to the one it was typed for.
Platform::Task<> SphereManagerScreenScript::HashtagEntered(std::string value) {
  const auto sphere = CurrSphere();
  if (!sphere || isNewSphere) co_return;
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  const auto turn = ++hashtagTurn_;
  auto checking = AppManager::Database()->HashtagExists(value);
  const bool exists = co_await std::move(checking);
  if (exists) {
    auto setting = SetHashtag(sphere, value);
    co_await std::move(setting);
  } else if (const auto screen = self.lock()) {
    screen->confirmAddHashtagText->SetText(Platform::Format(AddHashtagFormat, UI::KVText::Literal(value)));
    screen->confirmAddHashtagPanel->SetActive(true);
    screen->hashtagRow->SetActive(false);
  }
  if (const auto screen = self.lock(); screen && turn == screen->hashtagTurn_)
    screen->editHashtagButton->SetInteractable(true);
}

Platform::Task<> SphereManagerScreenScript::ConfirmHashtag() {
  const auto sphere = CurrSphere();
  if (!sphere) co_return;
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  hashtagRow->SetActive(true);
  auto setting = SetHashtag(sphere, hashtagField->Text());
  co_await std::move(setting);
  if (const auto screen = self.lock()) screen->confirmAddHashtagPanel->SetActive(false);
}

// Reads the stored hashtag back into the field, which discards the one typed, and hides the panel
// only after that.
Platform::Task<> SphereManagerScreenScript::CancelHashtag() {
  const std::weak_ptr<SphereManagerScreenScript> self = Self();
  hashtagRow->SetActive(true);
  auto showing = ShowHashtag();
  co_await std::move(showing);
  if (const auto screen = self.lock()) screen->confirmAddHashtagPanel->SetActive(false);
}

Platform::Task<> SphereManagerScreenScript::EditHashtag() {
  const auto sphere = CurrSphere();
  if (!sphere) co_return;
  auto reading = Extensions::GetDbHashtag(sphere);
  const auto tag = co_await std::move(reading);
  if (!tag) co_return;
  (void)AppManager::Popups()->Show<UI::Popups::DescPopupScript>()->Initialize(
      tag->Name().value_or(""), Platform::Format(HashtagIDFormat, tag->RowID()), tag, UI::Popups::EditRights::Admin);
}

// Moves the sphere from its present hashtag to value, keeping both sides in step: the sphere holds
// the hashtag's row ID and the hashtag lists the sphere's. For sphere 12 going from "art" to
// "music", 12 leaves the list of "art", the sphere gets the ID of "music", and 12 joins that list.
// No value, or an empty one, only detaches it.
Platform::Task<> SphereManagerScreenScript::SetHashtag(SpherePtr sphere, std::optional<std::string> value) {
  if (value) value = Lower(*value);
  if (sphere->Hashtag()) {
    std::shared_ptr<DbHashtagMaster> old;
    // A stored ID whose hashtag cannot be found must not block the change: it is logged, and the
    // new value is still set.
    try {
      auto reading = Extensions::GetDbHashtag(sphere);
      old = co_await std::move(reading);
    } catch (const Platform::KeyNotFoundException&) {
      old = nullptr;
    }
    if (!old) {
      Platform::Log::Warning(Platform::Format("The hashtag {0} of the sphere {1} is missing or inactive.",
                                              *sphere->Hashtag(), sphere->RowID()));
    } else {
      // The same hashtag again ends here, before the sphere is taken off its list.
      if (old->Name() == value) co_return;
      if (old->SphereList()) (void)old->SphereList()->Remove(sphere->RowID());
    }
  }
  if (!value || value->empty()) {
    sphere->SetHashtag(std::nullopt);
    co_return;
  }
  auto getting = AppManager::Database()->GetHashtag(*value);
  const auto tag = co_await std::move(getting);
  sphere->SetHashtag(tag->RowID());
  // A hashtag without a list gets an empty one first, so that the ID can be added.
  if (!tag->SphereList()) tag->SetSphereList(std::make_shared<Client::RegistrableList<std::int64_t>>());
  tag->SphereList()->Add(sphere->RowID());
}

}  // namespace Kelvora::App::Screens

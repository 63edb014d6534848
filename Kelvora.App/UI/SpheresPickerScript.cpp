/*
 * Keeps two drop-downs and the sphere list of one bound row in step. A main choice goes through
 * OnSphereDropdownChanged, which writes the row and reloads the sub-sphere options; a sub-sphere
 * choice is written by the subscription made in Initialize. Both end in UpdateOnChange, which
 * recomputes completeness and tells the listeners. The controls must be built before Initialize,
 * and the row bound before UpdateFieldsFromData, as neither is checked for null there.
 */
#include "Kelvora.App/UI/SpheresPickerScript.h"

#include <cstdint>
#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI {

using Client::Tables::DbSphereMaster;

void SpheresPickerScript::Initialize(DataPtr data) {
  if (!data) throw Platform::ArgumentNullException("data");
  data_ = std::move(data);
  complete_ = true;
  subSphereDropdown->SetInteractable(false);

  std::weak_ptr<SpheresPickerScript> self = std::static_pointer_cast<SpheresPickerScript>(shared_from_this());
  // The token list keeps this subscription alive. The row is checked on each call because SetData
  // can replace it with null.
  tokens_->push_back(subSphereDropdown->OnValueChanged().Subscribe([self](int) {
    const auto picker = self.lock();
    if (!picker || !picker->data_) return;
    Extensions::SetSubSpheres(*picker->data_, picker->subSphereDropdown->GetSelected());
    picker->UpdateOnChange();
  }));

  std::vector<std::string> names;
  // The names go in after the placeholder, so the sphere at position k becomes option k + 1.
  // OnSphereDropdownChanged and UpdateFieldsFromData rely on that shift.
  for (const auto& sphere : AppManager::Spheres()->PrimarySpheres()) names.push_back(sphere->Name().value_or(""));
  sphereDropdown->AddOptions(names);
  sphereDropdown->RefreshShownValue();

  sphereDropdown->InvalidateOnDefault([self](int value) {
    if (const auto picker = self.lock()) picker->OnSphereDropdownChanged(value);
  });
}

void SpheresPickerScript::OnSphereDropdownChanged(int value) {
  std::int64_t mainID = DbSphereMaster::None;
  if (value != 0) {
    // Undoes the placeholder's shift: option 3 is the sphere at position 2.
    mainID = AppManager::Spheres()->ElementAt(value - 1)->RowID();
    // Follows the main drop-down, so filling a locked form does not unlock the sub-spheres.
    subSphereDropdown->SetInteractable(sphereDropdown->Interactable());
  } else {
    subSphereDropdown->SetInteractable(false);
  }
  // Stored before the options change, so that a selection reported by the new options would meet a
  // row that already has its main sphere.
  Extensions::SetMainSphere(*data_, mainID);
  if (value != 0)
    subSphereDropdown->SetOptions(AppManager::Spheres()->GetChildSpheres(mainID));
  else
    subSphereDropdown->ClearOptions();
  UpdateOnChange();
}

void SpheresPickerScript::UpdateFieldsFromData() {
  // The stored sub-spheres are taken first: the selections below rewrite the list.
  const auto stored = data_->SphereList()->Snapshot();
  // An empty list shows the placeholder; a first element at position 2 gives index 3.
  int index = 0;
  if (!stored.empty()) index = 1 + AppManager::Spheres()->IndexOf(stored.front());

  // Setting a value the drop-down already has is no change to report, so the handler is called
  // directly to load the sub-sphere options.
  if (sphereDropdown->Value() == index) {
    OnSphereDropdownChanged(index);
    sphereDropdown->RefreshShownValue();
  } else {
    sphereDropdown->SetValue(index);
  }

  const bool subInteractable = subSphereDropdown->Interactable();
  // A locked form with a main sphere must still display its stored sub-spheres, although their
  // drop-down is not interactable. With index 0 there are no options to select from.
  const bool mainLocked = index != 0 && !sphereDropdown->Interactable();
  if (subInteractable || mainLocked) {
    // Starts at 1 because element 0 is the main sphere: from {5, 8, 9} only 8 and 9 are selected.
    for (std::size_t i = 1; i < stored.size(); ++i) subSphereDropdown->SelectPKey(stored[i]);
    static_cast<TovixTools::Widgets::MultiSelectDropdown&>(*subSphereDropdown).RefreshDisplay();
  }
  // Completeness is computed again now that the sub-spheres are selected. Listeners may hear an
  // earlier value during the same call, so the last one counts.
  UpdateOnChange();
}

bool SpheresPickerScript::GetIsComplete() { return sphereDropdown->IsValid() && subSphereDropdown->IsValid(); }

void SpheresPickerScript::SetInteractable(bool interactable) {
  sphereDropdown->SetInteractable(interactable);
  // Unlocking leaves the sub-spheres alone, since they also need a main sphere; the next main
  // choice decides.
  if (!interactable) subSphereDropdown->SetInteractable(false);
}

void SpheresPickerScript::UpdateOnChange() {
  // Stored before the event is raised, so a listener that reads Complete() sees the value it was
  // passed.
  complete_ = GetIsComplete();
  onChanged_->Raise(complete_);
}

namespace internal {

void BuildSpheresPickerControls(SpheresPickerScript& picker, const std::shared_ptr<Platform::GameObject>& object) {
  const auto main = AnchoredChild("SphereDropdown", object, {0, 0.5f}, {1, 1});
  const auto background = main->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption = AnchoredChild("Caption", main, {0.03f, 0}, {0.97f, 1})->AddComponent<KVText>();
  caption->SetColor({0.1f, 0.1f, 0.1f, 1});
  // Lets taps on the caption through to the background, which is the drop-down's target graphic.
  caption->SetRaycastTarget(false);
  picker.sphereDropdown = main->AddComponent<KVDropdown>();
  picker.sphereDropdown->SetTargetGraphic(background);
  picker.sphereDropdown->SetCaptionText(caption);
  // Has to be the first option, as value 0 is treated as no choice.
  picker.sphereDropdown->AddOptions({"Choose a sphere"});
  picker.sphereDropdown->RefreshShownValue();
  picker.subSphereDropdown = BuildMultiRowDropdown<MultiSphereDropdown>("SubSpheres", object, {0, 0}, {1, 0.5f},
                                                                        /*required=*/true);
}

}  // namespace internal

// The returned picker has its controls but no row; Initialize must bind one before the user can
// choose.
std::shared_ptr<SpheresPickerScript> BuildSpheresPicker(const std::shared_ptr<Platform::GameObject>& parent,
                                                        Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  const auto object = AnchoredChild("SpheresPicker", parent, anchorMin, anchorMax);
  const auto picker = object->AddComponent<SpheresPickerScript>();
  internal::BuildSpheresPickerControls(*picker, object);
  return picker;
}

}  // namespace Kelvora::App::UI

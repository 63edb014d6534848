// SpheresPickerScript: the main-sphere drop-down and the sub-sphere multi-select of a form bound
// to one row tagged with spheres. Element 0 of the row's SphereList is the main sphere, the
// elements after it its sub-spheres; choosing the placeholder clears the whole list.
//
//   auto picker = BuildSpheresPicker(form, {0, 0.6f}, {1, 0.8f});
//   picker->Initialize(project);                 // binds the row, fills the primary spheres
//   picker->UpdateFieldsFromData();              // shows what the row holds
//   Subscription s = picker->OnChanged().Subscribe([](bool complete) { send->SetInteractable(complete); });
//
// Option i (from 1) of the main drop-down is the i-th primary sphere of the sphere manager;
// option 0 is the template's placeholder and counts as no choice. The sub-sphere options are
// the children of the chosen main sphere. Changing to another main sphere keeps the stored
// sub-spheres until the sub-sphere selection changes. A stored sub-sphere that is not among the
// options is skipped with a warning. Complete is true after Initialize until the first
// recomputation; every change of a control recomputes it and raises OnChanged.
// Derived forms override Initialize, UpdateFieldsFromData and GetIsComplete and call the base.
// Thread rule: main thread only. Ownership: a component of the form's object; it shares the row.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/MultiSphereDropdown.h"
#include "Kelvora.Client/IDbSphereAssociated.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::App::UI {

class SpheresPickerScript : public Platform::Component {
 public:
  using DataPtr = std::shared_ptr<Client::IDbSphereAssociated>;

  SpheresPickerScript() = default;
  SpheresPickerScript(const SpheresPickerScript& other)
      : Platform::Component(other), sphereDropdown(other.sphereDropdown), subSphereDropdown(other.subSphereDropdown) {}

  std::shared_ptr<KVDropdown> sphereDropdown;
  std::shared_ptr<MultiSphereDropdown> subSphereDropdown;

  [[nodiscard]] const DataPtr& Data() const noexcept { return data_; }
  void SetData(DataPtr data) { data_ = std::move(data); }
  [[nodiscard]] bool Complete() const noexcept { return complete_; }
  // (the completeness) after every recomputation.
  [[nodiscard]] Platform::Event<bool>& OnChanged() noexcept { return *onChanged_; }

  // Binds the row and wires the controls; called once. A null row throws ArgumentNullException.
  virtual void Initialize(DataPtr data);
  // Shows the row's current values in the controls.
  virtual void UpdateFieldsFromData();
  // A main sphere is chosen and the sub-sphere drop-down is valid.
  [[nodiscard]] virtual bool GetIsComplete();

  // The main drop-down follows; false also locks the sub-sphere drop-down (true leaves it).
  void SetInteractable(bool interactable);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<SpheresPickerScript>(*this);
  }

 protected:
  // Complete = GetIsComplete() (the most derived), then OnChanged(Complete).
  void UpdateOnChange();
  // The main drop-down's choice: stores the main sphere and loads its children as options.
  void OnSphereDropdownChanged(int value);

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(sphereDropdown, subSphereDropdown);
  }

 private:
  DataPtr data_;
  bool complete_ = false;
  Platform::NotCopied<Platform::Event<bool>> onChanged_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

namespace internal {
// The picker's two controls under object: "SphereDropdown" (a KVDropdown with "Caption" and the
// placeholder option "Choose a sphere") and "SubSpheres" (a required MultiSphereDropdown),
// stacked in the object's upper and lower half.
void BuildSpheresPickerControls(SpheresPickerScript& picker, const std::shared_ptr<Platform::GameObject>& object);
}  // namespace internal

// A picker named "SpheresPicker" under parent, its controls built by BuildSpheresPickerControls.
std::shared_ptr<SpheresPickerScript> BuildSpheresPicker(const std::shared_ptr<Platform::GameObject>& parent,
                                                        Platform::Vector2 anchorMin, Platform::Vector2 anchorMax);

}  // namespace Kelvora::App::UI

// ConnectionDataScript: the data form of a pending connection being composed and not yet sent:
// the why-connect text, whose hashtags choose the spheres, the reason drop-down and the
// additional-details popup, on top of the spheres picker.
//
//   auto form = BuildConnectionDataForm(screen, {0, 0.3f}, {1, 0.9f});
//   form->Initialize(request);                   // a pending connection, else InvalidCastException
//   form->UpdateFieldsFromData();
//   Subscription s = form->OnChanged().Subscribe([](bool complete) { send->SetInteractable(complete); });
//
// Each text change stores WhyConnect; each end of edit re-runs the why field's tests, among
// them the hashtag test: the spheres its hashtags name (with their parents) choose and lock the
// main sphere when one of them is primary, tick and lock the sub-spheres they name, and fail the
// field with its row's InvalidAlert when they reach two primary spheres. When edits overlap,
// only the newest text's test touches the controls. A hashtag without a row is skipped, and so
// is a sphere id the graph lacks (with a warning); a failed lookup fails the re-validation.
// Option i of the reason drop-down stands for Settings::Reasons[i] (0, the placeholder, None).
// The why field's minimum and limit become the pending-connection short limits once its row has
// arrived; the additional-details button's row gives the long limit (none without a maximum).
// The reason drop-down and the additional-details button are optional.
// Thread rule: main thread only. Ownership: a component of the form's object; it shares the row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI {

class ConnectionDataScript : public SpheresPickerScript {
 public:
  ConnectionDataScript() = default;
  ConnectionDataScript(const ConnectionDataScript& other)
      : SpheresPickerScript(other),
        whyConnectField(other.whyConnectField),
        reasonDropdown(other.reasonDropdown),
        additionalDetailsButton(other.additionalDetailsButton) {}

  std::shared_ptr<KVInputField> whyConnectField;
  std::shared_ptr<KVDropdown> reasonDropdown;                 // optional
  std::shared_ptr<Platform::Button> additionalDetailsButton;  // optional; its object has a FieldScript
  // The additional-details field row, loaded at the first click and kept.
  std::shared_ptr<Client::Tables::DbFieldMaster> additionalDetailsField;
  // The spheres the why text's hashtags reach (parents before the sphere), in the order found.
  std::vector<std::shared_ptr<Client::Tables::DbSphereMaster>> whySpheres;

  [[nodiscard]] const std::shared_ptr<KVInputField>& WhyConnectField() const noexcept { return whyConnectField; }

  void Initialize(DataPtr data) override;
  void UpdateFieldsFromData() override;
  [[nodiscard]] bool GetIsComplete() override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ConnectionDataScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    SpheresPickerScript::RemapReferences(map);
    map.Remap(whyConnectField, reasonDropdown, additionalDetailsButton);
  }

 private:
  using SpherePtr = std::shared_ptr<Client::Tables::DbSphereMaster>;

  // The hashtag test of the why field; a run overtaken by a newer one changes nothing.
  static Platform::Task<bool> HashtagTest(std::weak_ptr<ConnectionDataScript> self, std::string text);
  // Sets the drop-downs from whySpheres; answers whether they reach fewer than two primary spheres.
  bool ApplyWhySpheres();
  static Platform::Task<> ShowAdditionalDetails(std::weak_ptr<ConnectionDataScript> self);
  void Revalidate();

  std::shared_ptr<Client::IDbPendConnection> connection_;
  std::uint64_t hashtagRuns_ = 0;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

enum class ConnectionFormParts { WhyOnly, WithReason, WithDetails, All };

// A form named "ConnectionData" under parent: the spheres picker's controls in its lower part,
// above them "WhyConnect" (the why field, reading the screen's "Why Connect" row) and, by parts,
// "Reason" (a KVDropdown with "Caption" and the placeholder "Choose a reason") and
// "AdditionalDetails" (a button with "Label" and a FieldScript reading "Additional Details").
std::shared_ptr<ConnectionDataScript> BuildConnectionDataForm(const std::shared_ptr<Platform::GameObject>& parent,
                                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                                              ConnectionFormParts parts = ConnectionFormParts::All);

}  // namespace Kelvora::App::UI

// DeliverableItemScript: the deliverables of a project, in their display order: the numbered
// name, the target start date ("--" without one), done/all action items and the status; a tap
// opens the deliverable. A drop on the reorderable list around the rows moves the deliverable in
// the project's order (sent at once) and renumbers every row.
//
//   co_await deliverables->Initialize(project, infoField, refresh);   // on the template
//   reorderable->OnElementDropped().AddListener(deliverables, &DeliverableItemScript::OnEndDrag);
//
// Only deliverables the viewer may View get rows; a drop lands the deliverable where the shown
// rows put it (OrderedRowDrop). Failures of the loads reach the awaiting screen.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ReorderableList.h"

namespace Kelvora::App::UI::LW {

class DeliverableItemScript final
    : public Base::PermissionedItemScript<Client::Tables::DbProjectMaster,
                                          std::shared_ptr<Client::Tables::DbProjectDeliverables>,
                                          DeliverableItemScript> {
 public:
  DeliverableItemScript() = default;
  DeliverableItemScript(const DeliverableItemScript&) = default;

  // The project's active deliverables by display position (ArgumentNullException "project").
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr project, FieldPtr infoField, RefreshAction refreshDisplay) override;

  // The drop handler (on the template): the dropped row's deliverable takes its new place in the
  // project's order, then every row shows its new number.
  void OnEndDrag(const Platform::ReorderableListEventStruct& eventInfo);

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> targetStartText;
  std::shared_ptr<KVText> completionText;
  std::shared_ptr<KVText> statusText;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<DeliverableItemScript>(*this);
  }

 protected:
  using PermissionedItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PermissionedItemScript::RemapReferences(map);
    map.Remap(nameText, targetStartText, completionText, statusText);
  }

 private:
  void UpdateName();
};

}  // namespace Kelvora::App::UI::LW

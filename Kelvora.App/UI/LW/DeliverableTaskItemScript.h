// DeliverableTaskItemScript: the tasks of a deliverable, in their display order: the task row
// family (numbered name, done/all action items, status, critical-path mark, the gold tint of the
// task being timed, a tap to the task) and the target start date ("--" without one). A drop on
// the reorderable list around the rows moves the task in the deliverable's order (sent at once)
// and renumbers every row.
//
//   co_await tasks->Initialize(deliverable, infoField, refresh);   // on the template
//   reorderable->OnElementDropped().AddListener(tasks, &DeliverableTaskItemScript::OnEndDrag);
//
// Only tasks the viewer may View get rows; a drop lands the task where the shown rows put it
// (OrderedRowDrop). Failures of the loads reach the awaiting screen.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/TaskItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ReorderableList.h"

namespace Kelvora::App::UI::LW {

class DeliverableTaskItemScript final
    : public Base::TaskItemScript<Client::Tables::DbProjectDeliverables, DeliverableTaskItemScript> {
 public:
  DeliverableTaskItemScript() = default;
  DeliverableTaskItemScript(const DeliverableTaskItemScript&) = default;

  // The deliverable's active tasks by display position (ArgumentNullException "deliverable").
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr deliverable, FieldPtr infoField,
                                            RefreshAction refreshDisplay) override;

  // The drop handler (on the template): the dropped row's task takes its new place in the
  // deliverable's order, then every row shows its new number.
  void OnEndDrag(const Platform::ReorderableListEventStruct& eventInfo);

  std::shared_ptr<KVText> targetStartText;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<DeliverableTaskItemScript>(*this);
  }

 protected:
  using TaskItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    TaskItemScript::RemapReferences(map);
    map.Remap(targetStartText);
  }
};

}  // namespace Kelvora::App::UI::LW

// ReorderableProjectItemScript: puts a project-work list into a reorderable list and decides
// whether its rows may be dragged. It sits on the list's template beside the row component: the
// rows are copied into the reorderable list's content (the template stays outside), and each
// row's copy carries its own drag handle.
//
//   template->AddComponent<ReorderableProjectItemScript>(list, handle);   // after the row component
//   co_await rows->Initialize(deliverable, infoField, refresh);       // then the drag check runs
//
// When a build ends (the template hides itself) with rows, the signed-in member's rights on the
// rows' parent list are asked for (the first row's parent list when its item is a child row,
// else the list's parent): without Edit every row's handle hides and nothing may be dragged;
// with Edit the list may be dragged when it has two rows or more; until the answer comes it may
// not be dragged. Hiding an enclosing panel does
// not run the check. A list whose order cannot be stored (fixedOrder, set by its row class) is
// treated as one without Edit. A failing query reaches the app's unhandled-failure sink.
// Thread rule: main thread only. Ownership: a component of the template (and of each copy).
#pragma once

#include <memory>
#include <utility>

#include "Kelvora.App/UI/LW/Base/IProjectItemScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ReorderableList.h"

namespace Kelvora::App::UI::LW {

class ReorderableProjectItemScript final : public Platform::Component {
 public:
  ReorderableProjectItemScript() = default;
  // With its scene references, so that waking (at once, outside a scene build) finds them.
  ReorderableProjectItemScript(std::shared_ptr<Platform::ReorderableList> list,
                               std::shared_ptr<Platform::GameObject> handle)
      : reorderableList(std::move(list)), dragHandle(std::move(handle)) {}
  ReorderableProjectItemScript(const ReorderableProjectItemScript&) = default;

  // Scene references: the reorderable list that shows the rows, and this row's drag handle.
  std::shared_ptr<Platform::ReorderableList> reorderableList;
  std::shared_ptr<Platform::GameObject> dragHandle;
  // Set by a row class whose order cannot be stored: handles hidden, no drag, whatever the rights.
  bool fixedOrder = false;
  // The list component of the same object (found when the component wakes).
  std::shared_ptr<Base::IProjectItemScript> display;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ReorderableProjectItemScript>(*this);
  }

 protected:
  void Awake() override;
  void OnDisable() override;
  // The reorderable list holds the content that holds this row: dropped with the row, or the
  // destroyed tree would keep itself alive. The template's host drops its rows' too, since a row
  // made while the list was hidden never woke and hears no OnDestroy of its own.
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(reorderableList, dragHandle);
  }

 private:
  void DropReferences();
  Platform::Task<> CheckDrag();
};

}  // namespace Kelvora::App::UI::LW

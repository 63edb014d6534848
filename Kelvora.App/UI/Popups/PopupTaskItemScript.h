// PopupTaskItemScript: the task rows of one deliverable in the task-picking popup: the numbered
// name, target start ("--" when none), status and critical-path marker. A tap picks the task for
// the member role of the popup's deliverable list and runs the refresh (which closes the popup).
//
//   co_await tasks->Initialize(deliverable, closePopup, deliverableTemplate);
//
// A task the role already holds is drawn with an italic name and its assignedObj marker, and
// cannot be tapped. A task the viewer may not Add to is listed (without the marker) but cannot
// be tapped either: picking it would give a task the typed path refuses.
// What the whole list shares (the picked task, the member role) lives on the deliverable list's
// template, reached through DeliverableRow(); it is held weakly, as the rows live under it.
// Thread rule: main thread only. Ownership: a component of the task template row (and copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::UI::Popups {

class PopupDeliverableItemScript;

class PopupTaskItemScript final
    : public LW::Base::PermissionedItemScript<Client::Tables::DbProjectDeliverables,
                                              std::shared_ptr<Client::Tables::DbProjectTasks>, PopupTaskItemScript> {
  using Base = LW::Base::PermissionedItemScript<Client::Tables::DbProjectDeliverables,
                                                std::shared_ptr<Client::Tables::DbProjectTasks>, PopupTaskItemScript>;

 public:
  PopupTaskItemScript() = default;
  PopupTaskItemScript(const PopupTaskItemScript&) = default;

  // The deliverable's active tasks by position. Throws ArgumentNullException "deliverable".
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr deliverable, FieldPtr infoField,
                                            RefreshAction refreshDisplay) override;
  // Sets the deliverable list's template the rows read, then builds without an info field.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr deliverable, RefreshAction refreshDisplay,
                                            const std::shared_ptr<PopupDeliverableItemScript>& parentRow);

  // The deliverable list's template (null when unset or gone).
  [[nodiscard]] std::shared_ptr<PopupDeliverableItemScript> DeliverableRow() const { return deliverableRow_->lock(); }

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> targetStartText;
  std::shared_ptr<KVText> statusText;
  std::shared_ptr<KVText> criticalText;
  // The marker of a task the role already holds.
  std::shared_ptr<Platform::GameObject> assignedObj;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<PopupTaskItemScript>(*this);
  }

 protected:
  using Base::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Base::RemapReferences(map);
    map.Remap(nameText, targetStartText, statusText, criticalText, assignedObj);
  }

 private:
  Platform::NotCopied<std::weak_ptr<PopupDeliverableItemScript>> deliverableRow_;
  Platform::NotCopied<Platform::Subscription> clickToken_;
};

}  // namespace Kelvora::App::UI::Popups

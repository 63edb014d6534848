// DeliverableDocumentItemScript: the documents of a deliverable (the project's documents its
// DocList names), with the document row family's open, copy and edit.
//
//   co_await docs->Initialize(deliverable, infoField, refresh);   // on the template
//
// An id without an active document row of the project is skipped with a warning, so one stale
// link does not take the list with it; an empty DocList gives an empty list.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/Base/DocumentItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI::LW {

class DeliverableDocumentItemScript final
    : public Base::DocumentItemScript<Client::Tables::DbProjectDeliverables, DeliverableDocumentItemScript> {
 public:
  DeliverableDocumentItemScript() = default;
  DeliverableDocumentItemScript(const DeliverableDocumentItemScript&) = default;

  // Throws ArgumentNullException "deliverable" before anything is loaded; a deliverable outside
  // a project fails with InvalidOperationException.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr deliverable, FieldPtr infoField,
                                            RefreshAction refreshDisplay) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<DeliverableDocumentItemScript>(*this);
  }

 protected:
  using DocumentItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
};

}  // namespace Kelvora::App::UI::LW

// DeliverableMemberItemScript: the members responsible for a deliverable: the project's active
// members whose member role stands in the deliverable's ResponsibleMRIDList, shown by the member
// row family (photo, name, roles, status; a tap opens the member's project profile).
//
//   co_await members->Initialize(deliverable, infoField, refresh);   // on the template
//
// A responsible id without an active member row of the project gives no row; a project member
// who is not responsible does not appear. Failures of the loads reach the awaiting screen.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/Base/MemberItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI::LW {

class DeliverableMemberItemScript final
    : public Base::MemberItemScript<Client::Tables::DbProjectDeliverables, DeliverableMemberItemScript> {
 public:
  DeliverableMemberItemScript() = default;
  DeliverableMemberItemScript(const DeliverableMemberItemScript&) = default;

  // Throws ArgumentNullException "deliverable" before anything is loaded; a deliverable outside
  // a project fails with InvalidOperationException.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr deliverable, FieldPtr infoField,
                                            RefreshAction refreshDisplay) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<DeliverableMemberItemScript>(*this);
  }

 protected:
  using MemberItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
};

}  // namespace Kelvora::App::UI::LW

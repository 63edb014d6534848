/*
 * Shared helpers that read a project's active deliverables in display order and write a row's
 * progress texts.
 */
#include "Kelvora.App/UI/LW/DeliverableRowTexts.h"

#include "Kelvora.App/Extensions/Extensions.h"
#include "Platform/Core/Format.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::LW::DeliverableRowTexts {

Platform::Task<std::vector<std::shared_ptr<Client::Tables::DbProjectDeliverables>>> ActiveInOrder(
    const Client::Tables::DbProjectMaster& project) {
  return Extensions::Sort(project.ProjectDeliverablesList()->TypedGetActive());
}

void ShowProgress(const Client::Tables::DbProjectDeliverables& deliverable, KVText* completion, KVText* status) {
  // A deliverable with 3 of 5 action items done shows "3/5"; a null text is skipped without
  // affecting the other one.
  if (completion)
    completion->SetText(Platform::Format("{0}/{1}", deliverable.ActionItemDoneQty(), deliverable.ActionItemTotalQty()));
  if (status) status->SetText(TovixTools::Utils::ToStringSpaced(deliverable.Status()));
}

}  // namespace Kelvora::App::UI::LW::DeliverableRowTexts

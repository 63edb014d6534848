// What the project's deliverable rows have in common: the project's active deliverables in the
// order the rows show them, and a row's done/all action items and status.
//
//   auto reading = DeliverableRowTexts::ActiveInOrder(*project);
//   DeliverableRowTexts::ShowProgress(*deliverable, completionText.get(), statusText.get());
//
// Thread rule: ShowProgress on the main thread; ActiveInOrder resumes where it is awaited.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App::UI::LW::DeliverableRowTexts {

// The project's active deliverables by display position, smallest first.
[[nodiscard]] Platform::Task<std::vector<std::shared_ptr<Client::Tables::DbProjectDeliverables>>> ActiveInOrder(
    const Client::Tables::DbProjectMaster& project);

// "<done>/<all>" action items on completion and the spaced status on status; either may be null.
void ShowProgress(const Client::Tables::DbProjectDeliverables& deliverable, KVText* completion, KVText* status);

}  // namespace Kelvora::App::UI::LW::DeliverableRowTexts

// LWDeliverableScreenScript: the deliverable screen (scene LWDeliverable). It shows one
// deliverable of a project: name, descriptions and target dates (editable with Edit), progress,
// estimates and logged effort, and behind count cells its tasks, responsible members and
// documents; with Add on the project's deliverables the drop-down ends with the create option,
// which shows the empty form of a new deliverable until the create button stores it with its
// default task "Create Tasks".
//
//   Arguments: [project, optional display position (LastOption: the last option)].
//   Return data: [project, the shown deliverable's position (LastOption for the create option)].
//
// Picking a target start after the due moves the due to it, a due before the start moves the
// start; a cancelled pick changes nothing. Edits of a stored deliverable are sent at once; those
// of a new one stay in memory until it is created. With no deliverable listed and no Add the
// screen stays empty and read-only.
// Thread rule: main thread only. Ownership: a component of the scene's root; handlers hold the
// screen weakly and the subscriptions end in OnDestroy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWDeliverableBaseScreenScript.h"
#include "Kelvora.App/UI/CellButtonScript.h"
#include "Kelvora.App/UI/ItemsCellButtonScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/LW/DeliverableDocumentItemScript.h"
#include "Kelvora.App/UI/LW/DeliverableMemberItemScript.h"
#include "Kelvora.App/UI/LW/DeliverableTaskItemScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"

namespace Kelvora::App::Screens::LW {

class LWDeliverableScreenScript final : public LWDeliverableBaseScreenScript {
 public:
  // Scene references, besides the base's.
  std::shared_ptr<UI::KVInputField> shortDescField;
  std::shared_ptr<UI::KVInputField> longDescField;
  std::shared_ptr<UI::CellButtonScript> percentCompleteCell;
  std::shared_ptr<UI::CellButtonScript> estHoursCell;
  std::shared_ptr<UI::CellButtonScript> estCostCell;
  std::shared_ptr<UI::ItemsCellButtonScript> tasksCountCell;
  std::shared_ptr<UI::LW::DeliverableTaskItemScript> tasksDisplay;
  std::shared_ptr<UI::CellButtonScript> membersCountCell;
  std::shared_ptr<UI::LW::DeliverableMemberItemScript> membersDisplay;
  std::shared_ptr<UI::CellButtonScript> docsCountCell;
  std::shared_ptr<UI::LW::DeliverableDocumentItemScript> docsDisplay;

  // True while the create option is selected and a new deliverable is entered.
  bool isNew = false;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Stores the new deliverable with its default task and shows it; failures reach the caller
  // (the create button logs them) and leave the form as it was.
  [[nodiscard]] Platform::Task<> Create();

 protected:
  [[nodiscard]] Platform::Task<> ShowDeliverable() override;
  [[nodiscard]] Platform::Task<> AddCustomDeliverableOptions(std::vector<std::string>& deliverableOptions) override;

 private:
  [[nodiscard]] std::shared_ptr<LWDeliverableScreenScript> Self();
  void StartPicked(Platform::DateTime date);
  void DuePicked(Platform::DateTime date);
  void Rename(const std::string& text);
  void AddTask();
  void ShowEmpty();

  bool hasCreateOption_ = false;
};

}  // namespace Kelvora::App::Screens::LW

// LWDeliverableBaseScreenScript: the base of the screens that work on one deliverable of a
// project (the deliverable screen, the task screen). It owns the deliverable drop-down and the
// fields both screens show for the row being shown or created: name, target dates, the read-only
// date and logged-effort cells, the details bar, the create button and the cells only an
// existing row shows. The derived screens decide what showing the picked deliverable means.
//
//   co_await LWDeliverableBaseScreenScript::OnScreenLoaded(data);   // project, drop-down, cells
//   ... own set-up ...
//   co_await ShowDeliverable();
//
// Arguments: item 0 the project; item 1, optional int, a deliverable's display position: the
// option of the listed deliverable at that position is selected (LastOption: the last option; a
// position no listed deliverable has: the first). ShownPosition() gives back what to pass again.
// Option i stands for Deliverables()[i]; options after them are the derived screen's own
// (AddCustomDeliverableOptions). Only deliverables the member may View are listed.
// Thread rule: main thread only. Ownership: a component of the screen's root; handlers hold the
// screen weakly and the subscriptions end in OnDestroy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWDisplayBaseScreenScript.h"
#include "Kelvora.App/UI/CellButtonScript.h"
#include "Kelvora.App/UI/DateCellButtonScript.h"
#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/OpenableBarScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LW {

class LWDeliverableBaseScreenScript : public LWDisplayBaseScreenScript {
 public:
  using DeliverablePtr = std::shared_ptr<Client::Tables::DbProjectDeliverables>;
  // Item 1 asking for the last option.
  static constexpr std::int32_t LastOption = 2147483647;

  // Scene references.
  std::shared_ptr<UI::KVText> projectNameText;  // a button on it or above it opens the project
  std::vector<std::shared_ptr<Platform::GameObject>> cells;  // only an existing row shows them; [0] tells
  std::shared_ptr<UI::KVDropdown> deliverableDropdown;
  std::shared_ptr<UI::KVInputField> nameField;
  std::shared_ptr<UI::OpenableBarScript> detailsBar;
  std::shared_ptr<Platform::Button> createButton;
  std::shared_ptr<UI::DateCellButtonScript> targetStartCell;
  std::shared_ptr<UI::DateCellButtonScript> dueCell;
  std::shared_ptr<UI::CellButtonScript> dateStartedCell;
  std::shared_ptr<UI::CellButtonScript> dateCompletedCell;
  std::shared_ptr<UI::CellButtonScript> loggedHoursCell;
  std::shared_ptr<UI::CellButtonScript> loggedCostCell;

  // Project, project name, the drop-down's options and initial value, the read-only cells. Shows
  // no deliverable: the derived screen calls ShowDeliverable once its own set-up is done.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  [[nodiscard]] const std::vector<DeliverablePtr>& Deliverables() const noexcept { return deliverables_; }
  [[nodiscard]] const DeliverablePtr& CurrentDeliverable() const noexcept { return currentDeliverable_; }
  // The display position of the deliverable of the selected option; LastOption for a custom one.
  [[nodiscard]] std::int32_t ShownPosition() const;
  // The option that stands for display position `position` (see the banner).
  [[nodiscard]] int OptionOfPosition(std::int32_t position) const;

 protected:
  // Shows the deliverable of the selected option (or the empty form of a new one).
  [[nodiscard]] virtual Platform::Task<> ShowDeliverable() = 0;
  // Appends options after the listed deliverables; here none.
  [[nodiscard]] virtual Platform::Task<> AddCustomDeliverableOptions(std::vector<std::string>& deliverableOptions);
  void SetCellsActive(bool active);
  // Puts `options` in the drop-down with `value` selected, without raising its change.
  static void ReplaceOptions(UI::KVDropdown& dropdown, const std::vector<Platform::OptionData>& options, int value);
  // Whether a new row is being entered (the first of cells hidden).
  [[nodiscard]] bool Creating() const;
  // The create button shows exactly while a new row is entered and its name is valid (not empty).
  void UpdateCreateButton();
  void OnDestroy() override;

  std::vector<DeliverablePtr> deliverables_;
  DeliverablePtr currentDeliverable_;
  std::vector<Platform::Subscription> tokens_;

 private:
  void OnDeliverablePicked();
};

}  // namespace Kelvora::App::Screens::LW

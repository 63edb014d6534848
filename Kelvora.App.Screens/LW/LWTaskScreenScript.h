// LWTaskScreenScript: the task screen (scene LWTask). It shows one task of one deliverable of a
// project: two drop-downs pick the deliverable and the task; the task's name, description,
// target dates, estimates and critical-path mark are edited in place (with Edit); with Add on
// the deliverable's tasks the task drop-down ends with the create option, the empty form of a
// new task that the create button stores with its action item "Complete Task". Behind count
// cells: the task's action items, responsible members, documents and logged activity.
//
//   Arguments: [project, optional deliverable position, optional task position] (LastOption:
//              the last option; a position no listed row has: the first).
//   Return data: [project, the shown deliverable's position, the shown task's position
//                 (LastOption for the create option)].
//
// The deliverable's estimates are running sums of its tasks': an edit of a stored task adds its
// difference at once; a new task's estimates are added once, after its insert. Estimates must be
// finite, non-negative numbers that fit their columns (hours: within a duration's range, for the
// task and for the deliverable's total); any other text changes nothing. The activity add button
// is usable only on a task that is not completed, by a responsible member who is timing no task
// (as found when the screen was loaded). With no deliverable listed, or a deliverable with no
// listed task and no Add, the task part stays empty and read-only.
// Thread rule: main thread only. Ownership: a component of the scene's root; handlers hold the
// screen weakly and the subscriptions end in OnDestroy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWDeliverableBaseScreenScript.h"
#include "Kelvora.App/UI/CellButtonScript.h"
#include "Kelvora.App/UI/EditableCellButtonScript.h"
#include "Kelvora.App/UI/ItemsCellButtonScript.h"
#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVToggle.h"
#include "Kelvora.App/UI/LW/ActionItemScript.h"
#include "Kelvora.App/UI/LW/AddActionItemScript.h"
#include "Kelvora.App/UI/LW/AddMemberRowScript.h"
#include "Kelvora.App/UI/LW/TaskActivityItemScript.h"
#include "Kelvora.App/UI/LW/TaskDocumentItemScript.h"
#include "Kelvora.App/UI/LW/TaskMemberItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Event.h"

namespace Kelvora::App::Screens::LW {

class LWTaskScreenScript final : public LWDeliverableBaseScreenScript {
 public:
  using TaskPtr = std::shared_ptr<Client::Tables::DbProjectTasks>;

  // Scene references, besides the base's (which here serve the task).
  std::shared_ptr<UI::KVDropdown> taskDropdown;  // its FieldScript's row gives the create option
  std::shared_ptr<UI::KVInputField> descriptionField;
  std::shared_ptr<UI::KVToggle> criticalToggle;
  std::shared_ptr<UI::EditableCellButtonScript> estHoursCell;
  std::shared_ptr<UI::EditableCellButtonScript> estCostCell;
  std::shared_ptr<UI::CellButtonScript> statusCell;
  // The lists under the task, each behind its count cell.
  std::shared_ptr<UI::CellButtonScript> actionItemsCell;
  std::shared_ptr<UI::LW::ActionItemScript> actionItemsDisplay;
  std::shared_ptr<UI::LW::AddActionItemScript> actionItemAddRow;
  std::shared_ptr<UI::ItemsCellButtonScript> membersCountCell;
  std::shared_ptr<UI::LW::TaskMemberItemScript> membersDisplay;
  std::shared_ptr<UI::LW::AddMemberRowScript> memberAddRow;
  std::shared_ptr<UI::ItemsCellButtonScript> activityCountCell;
  std::shared_ptr<UI::LW::TaskActivityItemScript> activityDisplay;
  std::shared_ptr<UI::ItemsCellButtonScript> docsCountCell;
  std::shared_ptr<UI::LW::TaskDocumentItemScript> docsDisplay;

  // State.
  std::vector<TaskPtr> tasks;    // option i of taskDropdown stands for tasks[i]
  TaskPtr currentTask;           // the task shown, or the new one being entered (null: none)
  std::string createTaskOption;  // the create option's text
  bool initialized = false;      // the load has set the task drop-down's value
  bool isNew = false;            // the create option is selected

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Shows the selected task, or the empty form of a new one.
  [[nodiscard]] Platform::Task<> ShowTask();
  // Stores the new task with its action item and shows it; failures reach the caller (the
  // create button logs them) and leave the form as it was.
  [[nodiscard]] Platform::Task<> Create();
  // The document popup for a new document of the task; a confirmed one is linked (AddDocument's
  // confirmation is LinkDocument).
  void AddDocument();
  // Links the entered document: an active project document of that link and name, else the
  // first of that link in any status (made active and renamed), else a new one stored. A
  // document the task lists already is not listed twice.
  [[nodiscard]] Platform::Task<> LinkDocument(std::shared_ptr<Client::Tables::DbProjectDocs> entered);

  // A finite, non-negative number that a single-precision column holds.
  [[nodiscard]] static bool IsFloat(const std::string& value);
  // IsFloat, and as hours within a duration's range.
  [[nodiscard]] static bool IsHours(const std::string& value);

  // The display position of the shown task; LastOption for the create option.
  [[nodiscard]] std::int32_t ShownTaskPosition() const;
  // Whether the activity add button may start an activity on the shown task.
  [[nodiscard]] bool MayStartActivity() const;

 protected:
  [[nodiscard]] Platform::Task<> ShowDeliverable() override;
  void OnDestroy() override;

 private:
  [[nodiscard]] std::shared_ptr<LWTaskScreenScript> Self();
  [[nodiscard]] Platform::Task<> InitializeCells();
  void ShowEmptyTask();
  void RefreshActionItems();
  void RefreshMemberCountAndActivity();
  void RefreshDocsCount();
  [[nodiscard]] Platform::Task<> InitMembers(UI::LW::TaskMemberItemScript& display);
  [[nodiscard]] Platform::Task<> OpenMembers();
  [[nodiscard]] Platform::Task<> AddMember();
  void OpenActionItems();
  void OpenDocuments();
  void OpenActivity();
  void StartActivity();
  void OnTaskPicked();
  void StartPicked(Platform::DateTime date);
  void DuePicked(Platform::DateTime date);
  void Rename(const std::string& text);
  void HoursEdited(const std::string& text);
  void CostEdited(const std::string& text);
  // Whether the deliverable's total still fits a duration with `hours` for the shown task.
  [[nodiscard]] bool TotalFits(double hours) const;
  [[nodiscard]] int TaskOptionOfPosition(std::int32_t position) const;

  std::int32_t taskPosition_ = 0;  // argument 2
  bool hasCreateTaskOption_ = false;
  // Bumped by each ShowDeliverable / ShowTask: a run that finds another started after it stops.
  int deliverableGeneration_ = 0;
  int taskGeneration_ = 0;
  Platform::Subscription documentToken_;
};

}  // namespace Kelvora::App::Screens::LW

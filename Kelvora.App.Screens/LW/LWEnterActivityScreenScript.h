// LWEnterActivityScreenScript: the screen where a member times work on a task (scene
// LWEnterActivity). It prepares a new activity, starts it (the member's one running activity),
// lets the member adjust its times, text, cost and completed action items, and posts it (the
// effort is logged on the task and its deliverable) or cancels it (discarded).
//
//   Arguments: [task] to prepare a new activity; [task, activity] to continue a running one.
//   Return data: [task, Activity()].
//
// A prepared activity (Inactive) lives in memory only and goes to the service with the start;
// edits of a stored one are sent at once. An end at or before the start is stored (and shown) as
// the start; a start after the end moves the end to it; a cleared end stores none. The start
// writes nothing and says why when the member holds no task row for the task or is timing
// another activity. The post button shows while the activity runs and the cost and text fields
// are valid, following their validity as it changes. Post leads to LWMyTasks with Back to the
// last home screen, cancel (after a yes) to LWMyTasks with Back to LWHome.
// Thread rule: main thread only. Ownership: a component of the scene's root; handlers hold the
// screen weakly and the subscriptions end in OnDestroy.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/DateAndTimeFieldScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/ActivityActionItemScript.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LW {

class LWEnterActivityScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  using ActivityPtr = std::shared_ptr<Client::Tables::DbProjectActivity>;
  using TaskPtr = std::shared_ptr<Client::Tables::DbProjectTasks>;

  // Scene references.
  std::vector<std::shared_ptr<Platform::GameObject>> activeOnlyObjects;  // shown while the activity runs
  std::shared_ptr<UI::KVText> projectNameText;      // a button on it or above it opens the project
  std::shared_ptr<UI::KVText> deliverableNameText;  // ... the deliverable
  std::shared_ptr<UI::KVText> taskNameText;         // ... the task
  std::shared_ptr<UI::DateAndTimeFieldScript> startTimeField;
  std::shared_ptr<UI::DateAndTimeFieldScript> endTimeField;
  std::shared_ptr<UI::KVText> durationText;
  std::shared_ptr<UI::KVInputField> costField;
  std::shared_ptr<UI::KVInputField> descriptionField;
  std::shared_ptr<UI::LW::ActivityActionItemScript> actionItemsDisplay;  // its parent is the panel
  std::shared_ptr<Platform::Button> startButton;
  std::shared_ptr<Platform::Button> postButton;
  std::shared_ptr<Platform::Button> cancelButton;

  // The task of argument 0.
  TaskPtr task;

  // Fails with Extract's texts for a missing or mistyped argument 0.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  // The activity being entered; kept by the checklist, whose toggles edit it.
  [[nodiscard]] ActivityPtr Activity() const;
  // "Duration: {0}" from the start to the end (or now), then the app's minute-update actions.
  void UpdateDuration();
  // The start button while the activity is not running; the active-only objects, the post
  // button (valid fields) and the checklist panel (an open item) while it runs.
  void UpdateButtons();

  // The texts the start shows when it refuses.
  static constexpr const char* NotResponsibleText = "You are not responsible for this task, so you cannot time it.";
  static constexpr const char* AlreadyTimingText =
      "You are already timing another activity. Post or cancel it before you start a new one.";

 protected:
  void OnDestroy() override;

 private:
  [[nodiscard]] std::shared_ptr<LWEnterActivityScreenScript> Self();
  void ShowDuration();
  void OnStartTimeChanged(const std::optional<Platform::DateTimeOffset>& value);
  void OnEndTimeChanged(const std::optional<Platform::DateTimeOffset>& value);
  void OnCostEdited(const std::string& text);
  static Platform::Task<> Start(std::weak_ptr<LWEnterActivityScreenScript> self);
  // Why the start may not go on (null: it may), with the member's task row for the task.
  struct StartCheck {
    std::shared_ptr<Client::Tables::DbMemberTasks> memberTask;
    const char* refusal = nullptr;
  };
  static Platform::Task<StartCheck> CheckStart(TaskPtr task);
  static Platform::Task<> StartSteps(std::weak_ptr<LWEnterActivityScreenScript> self, TaskPtr task,
                                     ActivityPtr activity, std::shared_ptr<Client::Tables::DbMemberTasks> memberTask);
  static Platform::Task<> Post(std::weak_ptr<LWEnterActivityScreenScript> self);
  static Platform::Task<> Cancel(std::weak_ptr<LWEnterActivityScreenScript> self);

  std::vector<Platform::Subscription> tokens_;
  bool busy_ = false;  // a start, post or cancel under way: further taps do nothing
};

}  // namespace Kelvora::App::Screens::LW

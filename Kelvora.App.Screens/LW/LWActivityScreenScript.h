// LWActivityScreenScript: one logged activity of a project, read only (scene LWActivity): its
// deliverable and task, start and end ("--" while it runs), duration, cost, text and the action
// items it completed, beside the project's activity list, from which the member picks another
// activity to show.
//
//   Arguments: [activity] shown first.   Return data: [the activity shown last].
//
// The name buttons open the project, and the deliverable and task of the activity shown when
// pressed. A failure while showing a picked row reaches the fatal-error handler.
// Thread rule: main thread only. Ownership: a component of the scene's root; handlers hold the
// screen weakly and the subscriptions end in OnDestroy.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/CompletedActionItemScript.h"
#include "Kelvora.App/UI/LW/ProjectActivityItemScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"

namespace Kelvora::App::Screens::LW {

class LWActivityScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  // Scene references.
  std::shared_ptr<UI::KVText> projectNameText;      // a button on it or above it opens the project
  std::shared_ptr<UI::KVText> deliverableNameText;  // ... the shown activity's deliverable
  std::shared_ptr<UI::KVText> taskNameText;         // ... the shown activity's task
  std::shared_ptr<UI::KVText> startTimeText;
  std::shared_ptr<UI::KVText> endTimeText;
  std::shared_ptr<UI::KVText> durationText;
  std::shared_ptr<UI::KVText> costText;
  std::shared_ptr<UI::KVInputField> descriptionField;  // shown only
  std::shared_ptr<UI::LW::ProjectActivityItemScript> activityDisplay;  // its Selected is shown
  std::shared_ptr<UI::LW::CompletedActionItemScript> actionItemsDisplay;

  // Fails with Extract's texts for a missing or mistyped argument 0.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Shows activityDisplay's Selected, refreshed first unless it is Completed.
  [[nodiscard]] Platform::Task<> DisplayActivity();

 protected:
  void OnDestroy() override;

 private:
  [[nodiscard]] std::shared_ptr<LWActivityScreenScript> Self();

  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LW

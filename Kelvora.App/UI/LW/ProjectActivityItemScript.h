// ProjectActivityItemScript: the selector of the project's activity view: every active activity
// of the project's active deliverables and tasks, newest first, each row named after the member
// who logged it and carrying a toggle. The row of Selected starts on; turning another row on
// makes its activity Selected and runs the refresh action; turning one off does nothing. Which
// toggles exclude each other is the scene's toggle group.
//
//   co_await activity->Initialize(project, infoField, [this] { Show(activity->Selected()); });
//
// The members of all activities are searched once; a member the search does not return leaves
// its row's name empty (logged). Failures of the loads and the search reach the awaiting screen.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/Base/ActivityItemScript.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::UI::LW {

class ProjectActivityItemScript final
    : public Base::ActivityItemScript<Client::Tables::DbProjectMaster, ProjectActivityItemScript> {
 public:
  ProjectActivityItemScript() = default;
  ProjectActivityItemScript(const ProjectActivityItemScript&) = default;

  // Throws ArgumentNullException "project" before anything is loaded.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr project, FieldPtr infoField, RefreshAction refreshDisplay) override;

  // The activity the user picked (on the template the screen initialised).
  [[nodiscard]] const ActivityPtr& Selected() const noexcept { return *selected_; }
  void SetSelected(ActivityPtr activity) { *selected_ = std::move(activity); }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectActivityItemScript>(*this);
  }

 protected:
  using ActivityItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void OnDestroy() override {
    ActivityItemScript::OnDestroy();
    toggleToken_->Reset();
    selected_->reset();
  }

 private:
  Platform::NotCopied<ActivityPtr> selected_;
  Platform::NotCopied<Platform::Subscription> toggleToken_;
};

}  // namespace Kelvora::App::UI::LW

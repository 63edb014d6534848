// LWHomeScreenScript: the home screen of project work (scene LWHome). It leads to the member's
// projects, tasks, the project search and a new project, and, while the member is timing a task,
// to that running activity through currentActivityButton. It takes no arguments.
//
//   button->OnClick().AddListener(script, &LWHomeScreenScript::OnMyProjectsClicked);
//
// When the activity ended after the screen was loaded, a click on the activity button loads
// nothing and hides the button.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::Screens::LW {

class LWHomeScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<Platform::GameObject> currentActivityButton;

  // Shows currentActivityButton only while an activity of the member runs.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  void OnMyProjectsClicked();
  void OnMyTasksClicked();
  void OnFindProjectClicked();
  void OnCreateProjectClicked();
  // The running activity under the loading popup, then LWEnterActivity with [its task, it].
  void OnCurrentActivityClicked();

 protected:
  void OnDestroy() override { currentActivityButton.reset(); }

 private:
  static Platform::Task<> OpenCurrentActivity(std::weak_ptr<LWHomeScreenScript> self);
};

}  // namespace Kelvora::App::Screens::LW

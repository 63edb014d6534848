// LWMyTasksScreenScript: the signed-in member's own task tree (scene LWMyTasks): projects, their
// deliverables and the member's tasks in them, built on tasksDisplay once the running activity
// is known. With no task the tree's panel hides and noneMessage stays. It takes no arguments.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/LW/MemberTaskProjectItemScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::Screens::LW {

class LWMyTasksScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::LW::MemberTaskProjectItemScript> tasksDisplay;
  std::shared_ptr<Platform::GameObject> noneMessage;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

 protected:
  void OnDestroy() override {
    tasksDisplay.reset();
    noneMessage.reset();
  }
};

}  // namespace Kelvora::App::Screens::LW

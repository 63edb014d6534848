// LWViewProjectsScreenScript: the list of the signed-in member's projects (scene LWViewProjects):
// one card per project of the member's active member-project rows, cloned from cardTemplate
// under contentTransform, newest LastUpdated first, each told the member's own status there
// (Invited shows an invitation). noneMessage stays shown, and no project is read, while the
// member has no active project row. It takes no arguments.
//
// Two active member-project rows of one project make one card with the first row's status and
// a logged warning.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/LW/ProjectViewScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::Screens::LW {

class LWViewProjectsScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::LW::ProjectViewScript> cardTemplate;
  std::shared_ptr<Platform::GameObject> contentTransform;
  std::shared_ptr<Platform::GameObject> noneMessage;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

 protected:
  void OnDestroy() override {
    cardTemplate.reset();
    contentTransform.reset();
    noneMessage.reset();
  }
};

}  // namespace Kelvora::App::Screens::LW

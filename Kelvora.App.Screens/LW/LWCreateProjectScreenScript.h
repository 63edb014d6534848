// LWCreateProjectScreenScript: the project creation screen (scene LWCreateProject). The member
// fills in the project data form; the create button creates the project with the catalogue's
// defaults (the projectDefaults field's JSON value), starts timing its first task when the member
// is timing nothing, and opens the new project with Back leading to the last home screen.
//
//   Open(ScreenName::LWCreateProject);              // a new project of the signed-in role
//   Open(ScreenName::LWCreateProject, {project});   // the back stack's unsaved project again
//
// createButton shows only while the form is really complete (its fields judged, not the picker's
// optimistic start), notFinishedMessage otherwise; the creation checks the form again before it
// writes anything. A failed step ends the creation with its failure (rows already inserted stay)
// and closes the loading popup.
// Thread rule: main thread only. Ownership: a component of the scene's root; it shares the row.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/LW/ProjectDataScript.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LW {

class LWCreateProjectScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::LW::ProjectDataScript> projectData;
  std::shared_ptr<Platform::Button> createButton;
  std::shared_ptr<Platform::GameObject> notFinishedMessage;
  std::shared_ptr<UI::FieldScript> projectDefaults;

  // Binds the form to the handed-back project or to a new one of the signed-in role.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  [[nodiscard]] const std::shared_ptr<Client::Tables::DbProjectMaster>& Project() const noexcept { return project_; }

 protected:
  void OnDestroy() override;

 private:
  void UpdateValidity(bool fieldsComplete);
  Platform::Routine JudgeWhenRowsArrived();
  void OnCreateClicked();
  static Platform::Task<> Create(std::weak_ptr<LWCreateProjectScreenScript> self);
  static Platform::Task<> CreateSteps(std::weak_ptr<LWCreateProjectScreenScript> self);

  std::shared_ptr<Client::Tables::DbProjectMaster> project_;
  std::vector<Platform::Subscription> tokens_;
  bool creating_ = false;
};

}  // namespace Kelvora::App::Screens::LW

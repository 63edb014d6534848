#include "Kelvora.App.Screens/LC/LCExpandSpheresScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/SphereBarTemplates.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::Screens {

// LCExpandSpheres
//   Canvas
//     Header
//     Body/contentTransform       one main bar per primary sphere, each followed by its content
//                                 (the sub-bars, each followed by its member tiles)
//     SphereBarTemplates          the bar and tile templates (hidden)
void BuildLCExpandSpheresScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LCExpandSpheres);
  auto script = screen.root->AddComponent<LC::LCExpandSpheresScreenScript>();
  const auto body = UI::AnchoredChild("Body", screen.canvas, {0.02F, 0.02F}, {0.98F, 0.86F});
  const auto list = UI::LW::Base::BuildListPanel("contentTransform", body);
  script->contentTransform = list->GetComponent<Platform::RectTransform>();
  script->sphereBarTemplate = UI::BuildSphereBarTemplates(screen.canvas).mainBar;
}

}  // namespace Kelvora::App::Screens

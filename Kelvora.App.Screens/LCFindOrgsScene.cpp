#include "Kelvora.App.Screens/LC/LCFindOrgsScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/SearchSceneParts.h"

namespace Kelvora::App::Screens {

// LCFindOrgs
//   Canvas
//     Header
//     searchBox, searchButton, options, contentArea, contentAreaPlaceholder, templates,
//     sendDisplayInfoField                 the search screen's objects
//     connectButton                        sends the join requests
void BuildLCFindOrgsScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LCFindOrgs);
  auto script = screen.root->AddComponent<LC::LCFindOrgsScreenScript>();
  BuildSearchParts(*script, screen.canvas);
  script->connectButton = BuildButton("connectButton", screen.canvas, {0.05F, 0.03F}, {0.95F, 0.11F}, "Send Request");
}

}  // namespace Kelvora::App::Screens

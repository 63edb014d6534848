/*
 * Builds the update screen: a root carrying the script as a component, then a label and a button
 * stored in the script's fields. The label starts empty because the script writes its text in
 * Start.
 */
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/UpdateAvailableScreenScript.h"

namespace Kelvora::App::Screens {

// UpdateAvailable
//   Canvas
//     Header
//     updateMessage
//     downloadButton
void BuildUpdateAvailableScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::UpdateAvailable, false);
  auto script = screen.root->AddComponent<UpdateAvailableScreenScript>();
  script->updateMessage = BuildLabel("updateMessage", screen.canvas, {0.1F, 0.5F}, {0.9F, 0.75F}, "", 30);
  script->downloadButton = BuildButton("downloadButton", screen.canvas, {0.1F, 0.36F}, {0.9F, 0.44F}, "Download");
}

}  // namespace Kelvora::App::Screens

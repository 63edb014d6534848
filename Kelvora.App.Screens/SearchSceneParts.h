// SearchSceneParts: the objects every member search screen's scene holds, set on its script:
//
//   searchBox (field row "searchBox": its minimum length decides what is searched), searchButton,
//   options (a spheres picker), contentArea (a grid of result tiles) with contentAreaPlaceholder
//   inside it, the hidden member tile template (with a selection toggle) and
//   sendDisplayInfoField (field row "sendDisplayInfoField": the sent message's texts).
//
//   BuildSearchParts(*script, screen.canvas);
//   BuildInvitePanels(*invite, screen.canvas);   // the invitation panel's question and name boxes
//
// The invitation panels: inviteBox (inviteBoxText, yesButton bound to OnYesInviteClicked) and
// inviteeInfoBox (inviteeInfoBoxText, inviteeFirstField, inviteeLastField,
// inviteeInfoBoxNextButton), both hidden.
//
// Thread rule: main thread only (scene builders). Ownership: the trees belong to the canvas.
#pragma once

#include <memory>

#include "Kelvora.App.Screens/SearchInviteScript.h"
#include "Kelvora.App.Screens/SearchScreenBaseScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::Screens {

// `pickable`: the result tile template has a selection toggle.
void BuildSearchParts(SearchScreenBaseScript& script, const std::shared_ptr<Platform::GameObject>& canvas,
                      bool pickable = true);
void BuildInvitePanels(SearchInviteScript& invite, const std::shared_ptr<Platform::GameObject>& canvas);

}  // namespace Kelvora::App::Screens

// SearchSceneParts: the objects every member search screen's scene holds, set on its script:
//
//   searchBox (field row "searchBox": its minimum length decides what is searched), searchButton,
//   options (a spheres picker), contentArea (a grid of result tiles) with contentAreaPlaceholder
//   inside it, the hidden member tile template (with a selection toggle) and
//   sendDisplayInfoField (field row "sendDisplayInfoField": the sent message's texts).
//
//   BuildSearchParts(*script, screen.canvas);
//   BuildInviteParts(*invite, screen.canvas);   // a screen with the invitation panel
//
// The invitation panel's objects: inviteBox (inviteBoxText and the yes button "yesButton") and
// inviteeInfoBox (inviteeInfoBoxText, inviteeFirstField, inviteeLastField and
// inviteeInfoBoxNextButton), both hidden; the name fields read the screen's "invitee First
// Field" and "invitee Last Field" rows.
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
void BuildInviteParts(const std::shared_ptr<SearchInviteScript>& invite, const std::shared_ptr<Platform::GameObject>& canvas);

}  // namespace Kelvora::App::Screens

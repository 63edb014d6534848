// ProfileSceneParts: the parts the two profile scenes share: the photo (an image with its
// button, not interactable until the screen's photo step is done), the name and the profile body.
//
//   auto script = screen.root->AddComponent<MyProfileScreenScript>();
//   BuildProfileParts(*script, screen.canvas, {0.05F, 0.05F}, {0.95F, 0.68F});
//
// Objects: "<Screen>/Canvas/profileImage", ".../nameText", ".../profileInfo/ProfileInfoView".
// Thread rule: main thread only (scene builders).
#pragma once

#include <memory>

#include "Kelvora.App.Screens/ProfileScreenScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::App::Screens {

// The body goes between bodyMin and bodyMax; photo and name take the band below the header.
void BuildProfileParts(ProfileScreenScript& script, const std::shared_ptr<Platform::GameObject>& canvas,
                       Platform::Vector2 bodyMin, Platform::Vector2 bodyMax);

}  // namespace Kelvora::App::Screens

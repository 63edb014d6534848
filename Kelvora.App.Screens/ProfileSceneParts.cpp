/*
 * Builds the photo with its button, the name label and the profile body, and stores them in the
 * script's fields for ProfileScreenScript to use. The button stays off until PhotoStep subscribes
 * to its clicks.
 */
#include "Kelvora.App.Screens/ProfileSceneParts.h"

#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::Screens {

namespace {

// Starting colour of the photo's image, before a photo is loaded.
constexpr Platform::Color kNoPhoto{0.78F, 0.8F, 0.84F, 1.0F};

}  // namespace

void BuildProfileParts(ProfileScreenScript& script, const std::shared_ptr<Platform::GameObject>& canvas,
                       Platform::Vector2 bodyMin, Platform::Vector2 bodyMax) {
  // Anchors are fractions of the canvas. With a bodyMax height of 0.68, the photo's lower edge at
  // 0.74 leaves a gap of 0.06 above the body.
  const auto photo = UI::AnchoredChild("profileImage", canvas, {0.05F, 0.74F}, {0.3F, 0.88F});
  script.profileImage = photo->AddComponent<Platform::Image>();
  script.profileImage->SetColor(kNoPhoto);
  const auto button = photo->AddComponent<Platform::Button>();
  button->SetTargetGraphic(script.profileImage);
  button->SetInteractable(false);  // until the photo step is done
  script.nameText = BuildLabel("nameText", canvas, {0.33F, 0.8F}, {0.95F, 0.88F}, "", 36);
  const auto body = UI::AnchoredChild("profileInfo", canvas, bodyMin, bodyMax);
  script.profileInfo = UI::ProfileInfo::BuildProfileInfoView(body).view;
  // The body's column fills the band left for it.
  const auto rect = script.profileInfo->Owner()->GetComponent<Platform::RectTransform>();
  // Anchors at the parent's corners are not enough: an offset left over from the template would
  // still inset the view, so both offsets are zeroed too.
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
}

}  // namespace Kelvora::App::Screens

/*
 * Writes the allowed orientations to the display and, when the device is held in a recognised
 * position, turns the screen to an orientation the settings permit. Apply sets the flags first and
 * then picks the target; TurnDisplay fixes that orientation for one second and returns the display
 * to auto-rotation. The routine runs on the applier, which has to stay alive until it ends.
 */
#include "Kelvora.App/UI/OrientationSettings.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/Engine/Routine.h"
#include "Platform/Services/Display.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::UI {

using Platform::DeviceOrientation;
using Platform::ScreenOrientation;

namespace {

Platform::Routine TurnDisplay(std::shared_ptr<Platform::Display> display, ScreenOrientation orientation) {
  display->SetOrientation(orientation);
  co_await Platform::WaitForSeconds(1);
  display->SetOrientation(ScreenOrientation::AutoRotation);
}

bool IsPortrait(ScreenOrientation o) {
  return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

}  // namespace

void OrientationSettings::Apply(Platform::Component& applier) const {
  auto display = Platform::ServiceLocator::GetDisplay();
  display->SetAutorotateToLandscapeLeft(autorotateToLandscape);
  display->SetAutorotateToLandscapeRight(autorotateToLandscape);
  display->SetAutorotateToPortrait(autorotateToPortrait);
  display->SetAutorotateToPortraitUpsideDown(autorotateToPortrait);
  display->SetFullScreen(fullScreen);

  std::vector<ScreenOrientation> candidates{ScreenOrientation::Portrait, ScreenOrientation::PortraitUpsideDown,
                                            ScreenOrientation::LandscapeLeft, ScreenOrientation::LandscapeRight};
  const auto device = display->GetDeviceOrientation();
  // The held positions share their numbers with the display's fixed orientations.
  auto held = std::find_if(candidates.begin(), candidates.end(),
                           [&](ScreenOrientation o) { return static_cast<int>(o) == static_cast<int>(device); });
  if (held == candidates.end()) return;  // flat, or unknown
  // Copied out because erase_if shifts the elements and could leave held pointing at another value
  // or past the end.
  const auto current = *held;
  std::erase_if(candidates,
                [&](ScreenOrientation o) { return IsPortrait(o) ? !autorotateToPortrait : !autorotateToLandscape; });
  if (candidates.empty()) return;
  const bool allowed = std::find(candidates.begin(), candidates.end(), current) != candidates.end();
  // A permitted position is kept. Held in Portrait with landscape alone allowed, the list shrinks
  // to LandscapeLeft and LandscapeRight, and the display turns to LandscapeLeft.
  applier.StartRoutine(TurnDisplay(std::move(display), allowed ? current : candidates.front()));
}

}  // namespace Kelvora::App::UI

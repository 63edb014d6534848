// OrientationSettings: a choice of allowed display orientations (landscape pair, portrait pair)
// and of full-screen mode, applied to the display in one call.
//
//   OrientationSettings portraitOnly(false, false, true);
//   portraitOnly.Apply(*helper);     // flags now; the display turns to portrait if needed
//
// Apply sets the display's autorotation flags and full-screen mode, then, when the device is held
// in an orientation the settings do not allow, turns the display to an allowed one for one
// game second before handing it back to automatic rotation (within the allowed ones). The
// turn is a routine of the applier, so it ends with the applier. A device lying flat (or an
// unknown position) gets the flags only.
//
// Thread rule: main thread only (it reaches the display service and starts a routine).
// Ownership: a value; copied freely.
#pragma once

#include "Platform/Engine/Component.h"

namespace Kelvora::App::UI {

struct OrientationSettings {
  OrientationSettings() = default;
  OrientationSettings(bool fullScreen, bool autorotateToLandscape, bool autorotateToPortrait)
      : fullScreen(fullScreen),
        autorotateToLandscape(autorotateToLandscape),
        autorotateToPortrait(autorotateToPortrait) {}

  // Throws InvalidOperationException when no display service is registered.
  void Apply(Platform::Component& applier) const;

  bool fullScreen = false;
  bool autorotateToLandscape = false;
  bool autorotateToPortrait = false;

  friend bool operator==(const OrientationSettings&, const OrientationSettings&) = default;
};

}  // namespace Kelvora::App::UI

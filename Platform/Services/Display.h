// Display: the device screen as the app controls it — size, full-screen mode, frame rate,
// vertical sync, the orientations it may rotate to, a forced orientation, and the physical
// orientation of the device.
//
//   auto display = Platform::ServiceLocator::GetDisplay();
//   display->SetFullScreen(false);
//   display->SetTargetFrameRate(30);
//   display->SetAutorotateToPortrait(true);
//   if (display->GetDeviceOrientation() == Platform::DeviceOrientation::FaceUp) { ... }
//
// Thread rule: main thread only. Ownership: held by the ServiceLocator.
#pragma once

#include "Platform/Core/EnumNames.h"

namespace Platform {

// What the display shows: one fixed orientation, or AutoRotation within the allowed ones.
enum class ScreenOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5
};
PLATFORM_ENUM_NAMES(ScreenOrientation, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation)

// How the device is held.
enum class DeviceOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6
};
PLATFORM_ENUM_NAMES(DeviceOrientation, Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp,
                    FaceDown)

class Display {
 public:
  virtual ~Display() = default;

  // Size of the display in pixels, as currently oriented.
  [[nodiscard]] virtual int Width() const = 0;
  [[nodiscard]] virtual int Height() const = 0;

  [[nodiscard]] virtual bool FullScreen() const = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;
  [[nodiscard]] virtual int TargetFrameRate() const = 0;
  virtual void SetTargetFrameRate(int framesPerSecond) = 0;
  // Frames between buffer swaps; 0 turns vertical sync off.
  [[nodiscard]] virtual int VSyncCount() const = 0;
  virtual void SetVSyncCount(int count) = 0;

  // The orientations automatic rotation may choose.
  [[nodiscard]] virtual bool AutorotateToPortrait() const = 0;
  virtual void SetAutorotateToPortrait(bool allowed) = 0;
  [[nodiscard]] virtual bool AutorotateToPortraitUpsideDown() const = 0;
  virtual void SetAutorotateToPortraitUpsideDown(bool allowed) = 0;
  [[nodiscard]] virtual bool AutorotateToLandscapeLeft() const = 0;
  virtual void SetAutorotateToLandscapeLeft(bool allowed) = 0;
  [[nodiscard]] virtual bool AutorotateToLandscapeRight() const = 0;
  virtual void SetAutorotateToLandscapeRight(bool allowed) = 0;

  [[nodiscard]] virtual ScreenOrientation Orientation() const = 0;
  virtual void SetOrientation(ScreenOrientation orientation) = 0;
  [[nodiscard]] virtual DeviceOrientation GetDeviceOrientation() const = 0;
};

}  // namespace Platform

// FakeDisplay: a display whose every setting is plain state that tests can read and set.
// It also keeps the orientations set in order, and lets a test turn the "device".
//
//   fake.SetDeviceOrientation(Platform::DeviceOrientation::LandscapeLeft);
//   fake.SetSize(1920, 1080);
//   ...
//   EXPECT_EQ(fake.OrientationHistory(), (std::vector{ScreenOrientation::Portrait, ScreenOrientation::AutoRotation}));
//
// Thread rule: like the real one, main thread only. Starts as a 1080 by 1920 portrait
// display, not full screen, 60 frames per second, vertical sync 1, all rotations allowed.
#pragma once

#include <vector>

#include "Platform/Services/Display.h"

namespace Platform {

class FakeDisplay final : public Display {
 public:
  [[nodiscard]] int Width() const override { return width_; }
  [[nodiscard]] int Height() const override { return height_; }
  [[nodiscard]] bool FullScreen() const override { return fullScreen_; }
  void SetFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
  [[nodiscard]] int TargetFrameRate() const override { return targetFrameRate_; }
  void SetTargetFrameRate(int framesPerSecond) override { targetFrameRate_ = framesPerSecond; }
  [[nodiscard]] int VSyncCount() const override { return vSyncCount_; }
  void SetVSyncCount(int count) override { vSyncCount_ = count; }
  [[nodiscard]] bool AutorotateToPortrait() const override { return portrait_; }
  void SetAutorotateToPortrait(bool allowed) override { portrait_ = allowed; }
  [[nodiscard]] bool AutorotateToPortraitUpsideDown() const override { return portraitUpsideDown_; }
  void SetAutorotateToPortraitUpsideDown(bool allowed) override { portraitUpsideDown_ = allowed; }
  [[nodiscard]] bool AutorotateToLandscapeLeft() const override { return landscapeLeft_; }
  void SetAutorotateToLandscapeLeft(bool allowed) override { landscapeLeft_ = allowed; }
  [[nodiscard]] bool AutorotateToLandscapeRight() const override { return landscapeRight_; }
  void SetAutorotateToLandscapeRight(bool allowed) override { landscapeRight_ = allowed; }
  [[nodiscard]] ScreenOrientation Orientation() const override { return orientation_; }
  void SetOrientation(ScreenOrientation orientation) override {
    orientation_ = orientation;
    history_.push_back(orientation);
  }
  [[nodiscard]] DeviceOrientation GetDeviceOrientation() const override { return device_; }

  // --- for tests ---
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void SetDeviceOrientation(DeviceOrientation orientation) { device_ = orientation; }
  [[nodiscard]] const std::vector<ScreenOrientation>& OrientationHistory() const { return history_; }

 private:
  int width_ = 1080;
  int height_ = 1920;
  bool fullScreen_ = false;
  int targetFrameRate_ = 60;
  int vSyncCount_ = 1;
  bool portrait_ = true;
  bool portraitUpsideDown_ = true;
  bool landscapeLeft_ = true;
  bool landscapeRight_ = true;
  ScreenOrientation orientation_ = ScreenOrientation::AutoRotation;
  DeviceOrientation device_ = DeviceOrientation::Portrait;
  std::vector<ScreenOrientation> history_;
};

}  // namespace Platform

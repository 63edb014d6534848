// VideoPlayerUIScript: the controls around the engine's video player: a play/pause button and a
// click on the picture, a progress slider that also seeks, the current and total time, a
// loading display while the stream is prepared, a full-screen toggle that also changes the
// allowed orientations, and a control bar that fades out while the video plays untouched.
//
//   auto video = BuildVideoPlayerTree(canvas, pauseSprite);   // the object tree, see VideoPlayerTree.h
//   video->Initialize(url, 640, 360);                          // nothing is loaded yet
//   driver.Click("Canvas/Video/UI/Bar/Play");                  // loads, then plays once prepared
//
// States: not loaded (transparent picture, bar hidden) -> loading (loading display, picture not
// clickable) -> playing (bar shown, then faded) <-> paused; the end of the video stops it and the
// next press plays again. A player error is logged as the warning "VideoPlayer error: {0}" and
// pauses; the controls stay usable. A stream without a known length (frame count or frame rate
// 0) shows "00:00" and keeps the slider at 0.
// Fade: after uiFadeDelay seconds of playing without a pointer over (or pressing) the bar, the
// bar fades out linearly over uiFadeTime on the fixed steps; it is opaque again at the routine's
// next step once a pointer enters or presses it, or the video pauses or stops.
//
// Thread rule: main thread only. Ownership: a component; the scene fields are references into
// its tree; the "FullscreenCanvas" object it creates belongs to the scene.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/OrientationSettings.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RawImage.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/VideoPlayer.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::UI {

class VideoPlayerUIScript final : public Platform::Component {
 public:
  // What the scene sets.
  struct Fields {
    // Its object also carries the raw image that shows the video and a button.
    std::shared_ptr<Platform::VideoPlayer> player;
    // The part of the layout that moves into full screen.
    std::shared_ptr<Platform::RectTransform> uiRect;
    std::shared_ptr<Platform::GameObject> loadingDisplay;
    std::shared_ptr<Platform::CanvasGroup> uiBar;
    std::shared_ptr<Platform::Slider> progressBar;
    std::shared_ptr<Platform::Image> playButtonSymbol;
    std::shared_ptr<Platform::Image> fullscreenButtonSymbol;
    std::shared_ptr<KVText> currentTimeText;
    std::shared_ptr<KVText> totalTimeText;
    // Shown on the play button while playing.
    std::shared_ptr<Platform::Sprite> pauseSprite;
    float uiFadeDelay = 4;
    float uiFadeTime = 1;
  };

  VideoPlayerUIScript() = default;
  explicit VideoPlayerUIScript(Fields fields) : fields_(std::move(fields)) {}

  // Sets the player up for videoPath in a width by height texture (see the banner); nothing is
  // loaded until play is pressed. Throws InvalidOperationException when a scene field is missing.
  void Initialize(std::string videoPath, int videoTextureWidth, int videoTextureHeight);
  void Load();
  void Play();
  void Pause();
  void Stop();
  // The play button and a click on the picture: Load without an address yet, else Pause while
  // playing, else Play.
  void OnPlayClicked();
  // "mm:ss" with whole minutes (not capped at two digits) and whole seconds; "00:00" for a
  // negative, non-finite or unreasonably large value.
  [[nodiscard]] static std::string GetDuration(double seconds);

  [[nodiscard]] const Fields& SceneFields() const noexcept { return fields_; }
  [[nodiscard]] bool Fullscreen() const noexcept { return fullscreen_; }
  [[nodiscard]] bool PointerOverBar() const noexcept { return pointerOverBar_; }
  [[nodiscard]] const std::shared_ptr<Platform::RectTransform>& FullscreenRect() const noexcept {
    return fullscreenRect_;
  }
  [[nodiscard]] const OrientationSettings& DefaultOrientation() const noexcept { return defaultOrientation_; }
  [[nodiscard]] const OrientationSettings& FullscreenOrientation() const noexcept { return fullscreenOrientation_; }

 protected:
  // While the player plays, the slider follows its frame (without seeking).
  void Update() override;
  // Ends the subscriptions, so nothing reaches a destroyed player script.
  void OnDestroy() override;

 private:
  void RequireFields() const;
  void OnPrepared();
  void OnError(const std::string& message);
  void Seek(float value);
  void ToggleFullscreen();
  void CreateFullscreenCanvas();
  void ShowSymbol(const std::shared_ptr<Platform::Sprite>& sprite);
  Platform::Routine Fade();

  Fields fields_;
  std::string path_;
  std::shared_ptr<Platform::Sprite> playSprite_;
  std::shared_ptr<Platform::Button> playButton_;
  std::shared_ptr<Platform::Button> fullscreenButton_;
  std::shared_ptr<Platform::Button> screenPlayButton_;
  std::shared_ptr<Platform::RawImage> playerImage_;
  bool initialized_ = false;
  bool updating_ = false;
  bool pointerOverBar_ = false;
  bool fullscreen_ = false;
  std::shared_ptr<Platform::RectTransform> fullscreenRect_;
  OrientationSettings defaultOrientation_;
  OrientationSettings fullscreenOrientation_;
  Platform::Subscription endToken_, errorToken_, preparedToken_;
  Platform::Subscription playToken_, screenPlayToken_, fullscreenToken_, seekToken_;
};

}  // namespace Kelvora::App::UI

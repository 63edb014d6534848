/*
 * Runs the video controls from events. Initialize checks the scene fields, subscribes the handlers
 * and starts Fade; the first click then finds an empty URL and calls Load, whose preparation ends
 * in OnPrepared, which shows the bar and plays. During playback Update moves the slider, and the
 * slider's change event comes back to Seek, where updating_ tells this echo from a user's drag.
 * Fade runs alongside as a routine and reads pointerOverBar_, which the bar's pointer events set.
 */
#include "Kelvora.App/UI/VideoPlayerUIScript.h"

#include <cmath>
#include <cstdint>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/CanvasScaler.h"
#include "Platform/Engine/UI/EventTrigger.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/ServiceLocator.h"
#include "TovixTools.Widgets/EngineUtils.h"

namespace Kelvora::App::UI {

using Platform::EventTriggerType;
using Platform::PointerEventData;

namespace {
// Whole seconds beyond this are no video length (and would not fit the minutes' integer).
constexpr double LongestDuration = 1e15;

// A stream's length is known once it has frames and a frame rate.
bool KnownLength(Platform::VideoPlayer& player) { return player.FrameCount() > 0 && player.FrameRate() > 0; }

// The stream's length in seconds, 0 while it is unknown.
double LengthOf(Platform::VideoPlayer& player) {
  return KnownLength(player) ? static_cast<double>(player.FrameCount()) / player.FrameRate() : 0.0;
}
}  // namespace

// For example, 125.9 seconds give 2 minutes (2.09 cut down) and a rest of 5 (5.9 cut down), so
// "02:05"; 6000 seconds give "100:00".
std::string VideoPlayerUIScript::GetDuration(double seconds) {
  // This must come before the casts, because converting a NaN, an infinity or a too large double
  // to an integer is undefined.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > LongestDuration) seconds = 0;
  const auto minutes = static_cast<std::int64_t>(seconds / 60);
  const auto rest = static_cast<std::int64_t>(std::fmod(seconds, 60));
  return Platform::Format("{0:00}:{1:00}", minutes, rest);
}

// The public actions call this too, so that using an unfilled component throws instead of
// dereferencing null. The raw image, the buttons and pauseSprite are not checked here: the first
// two are tested where they are used, and the sprite may be null.
void VideoPlayerUIScript::RequireFields() const {
  const auto& f = fields_;
  if (!f.player || !f.uiRect || !f.loadingDisplay || !f.uiBar || !f.progressBar || !f.playButtonSymbol ||
      !f.fullscreenButtonSymbol || !f.currentTimeText || !f.totalTimeText)
    throw Platform::InvalidOperationException(
        Platform::Format("{0}: the video player's scene fields are incomplete.", Path()));
}

void VideoPlayerUIScript::Initialize(std::string videoPath, int videoTextureWidth, int videoTextureHeight) {
  // Runs first, so a throw leaves initialized_ false and Update idle.
  RequireFields();
  auto& player = *fields_.player;
  initialized_ = true;
  path_ = std::move(videoPath);
  // One texture joins the two components: it is the player's target and the raw image's source.
  auto texture = std::make_shared<Platform::Texture>(videoTextureWidth, videoTextureHeight);
  player.SetTargetTexture(texture);
  playerImage_ = player.GetComponent<Platform::RawImage>();
  if (playerImage_) {
    playerImage_->SetTexture(texture);
    // Keeps the picture invisible until Load sets the colour to white.
    playerImage_->SetColor(Platform::Color::Clear());
  }

  // The handlers run only while this component exists: the tokens are its members.
  endToken_ = player.LoopPointReached().Subscribe([this] { Stop(); });
  errorToken_ = player.ErrorReceived().Subscribe([this](const std::string& message) { OnError(message); });
  preparedToken_ = player.PrepareCompleted().Subscribe([this] { OnPrepared(); });

  fields_.loadingDisplay->SetActive(false);
  // The symbol set in the scene is the play symbol. It has to be saved before the first Play
  // replaces it, because Pause and Stop put it back.
  playSprite_ = fields_.playButtonSymbol->GetSprite();
  playButton_ = fields_.playButtonSymbol->GetComponentInParent<Platform::Button>();
  screenPlayButton_ = player.GetComponent<Platform::Button>();
  if (playButton_) playToken_ = playButton_->OnClick().Subscribe([this] { OnPlayClicked(); });
  if (screenPlayButton_) screenPlayToken_ = screenPlayButton_->OnClick().Subscribe([this] { OnPlayClicked(); });

  CreateFullscreenCanvas();
  auto display = Platform::ServiceLocator::GetDisplay();
  // Read before any toggle, so that leaving full screen can restore the settings in force at this
  // point.
  defaultOrientation_ =
      OrientationSettings(display->FullScreen(), display->AutorotateToLandscapeLeft(), display->AutorotateToPortrait());
  fullscreenOrientation_ = OrientationSettings(true, true, true);
  fullscreenButton_ = fields_.fullscreenButtonSymbol->GetComponentInParent<Platform::Button>();
  if (fullscreenButton_) fullscreenToken_ = fullscreenButton_->OnClick().Subscribe([this] { ToggleFullscreen(); });

  seekToken_ = fields_.progressBar->OnValueChanged().Subscribe([this](float value) { Seek(value); });

  auto bar = fields_.uiBar->Owner();
  auto trigger = bar->GetComponent<Platform::EventTrigger>();
  if (!trigger) trigger = bar->AddComponent<Platform::EventTrigger>();
  // The listeners capture nothing and get the script through this pointer. shared_from_this
  // requires that a shared_ptr already owns the component.
  auto self = std::static_pointer_cast<VideoPlayerUIScript>(shared_from_this());
  auto over = [](VideoPlayerUIScript& script, const PointerEventData&) { script.pointerOverBar_ = true; };
  trigger->AddListener(EventTriggerType::PointerEnter, self, over);
  // A press counts as being over the bar, even if no enter event came before it.
  trigger->AddListener(EventTriggerType::PointerDown, self, over);
  trigger->AddListener(EventTriggerType::PointerExit, self,
                       [](VideoPlayerUIScript& script, const PointerEventData&) { script.pointerOverBar_ = false; });
  // Fade polls in its inactive branch until OnPrepared shows the bar.
  bar->SetActive(false);

  StartRoutine(Fade());
}

void VideoPlayerUIScript::CreateFullscreenCanvas() {
  auto canvasObject = Platform::GameObject::Create("FullscreenCanvas");
  fullscreenRect_ = canvasObject->AddComponent<Platform::RectTransform>();
  canvasObject->AddComponent<Platform::Canvas>()->SetRenderMode(Platform::RenderMode::ScreenSpaceOverlay);
  // The scaler comes from the canvas the player is under. Without such a canvas or scaler, the new
  // canvas gets none.
  auto rootCanvas = Platform::Canvas::RootCanvasOf(*fields_.player->Owner());
  auto rootScaler = rootCanvas ? rootCanvas->GetComponent<Platform::CanvasScaler>() : nullptr;
  if (rootScaler) TovixTools::Widgets::EngineUtils::AddComponent(canvasObject, *rootScaler, false);
  canvasObject->AddComponent<Platform::GraphicRaycaster>();
}

// Stop and Pause leave the URL set, so after the first load a press only switches between Pause
// and Play.
void VideoPlayerUIScript::OnPlayClicked() {
  if (!fields_.player) return;
  if (fields_.player->Url().empty())
    Load();
  else if (fields_.player->IsPlaying())
    Pause();
  else
    Play();
}

void VideoPlayerUIScript::Load() {
  RequireFields();
  if (playerImage_) playerImage_->SetColor(Platform::Color::White());
  fields_.loadingDisplay->SetActive(true);
  // During preparation the URL is already set and the player is not playing, so a click on the
  // picture would go straight to Play. OnPrepared enables the button again.
  if (screenPlayButton_) screenPlayButton_->SetInteractable(false);
  fields_.player->SetUrl(path_);
  // Comes last, so that OnPrepared finds the loading state complete and can undo it, however soon
  // it is called.
  fields_.player->Prepare();
}

void VideoPlayerUIScript::OnPrepared() {
  fields_.uiBar->Owner()->SetActive(true);
  fields_.loadingDisplay->SetActive(false);
  if (screenPlayButton_) screenPlayButton_->SetInteractable(true);
  // The length is read only now, after preparation; 3000 frames at 25 per second make 120 seconds,
  // "02:00".
  fields_.totalTimeText->SetText(GetDuration(LengthOf(*fields_.player)));
  Play();
}

void VideoPlayerUIScript::OnError(const std::string& message) {
  // A warning, not an error: a failing stream must not reach the fatal-error handler.
  Platform::Log::Warning(Platform::Format("VideoPlayer error: {0}", message));
  Pause();
}

void VideoPlayerUIScript::ShowSymbol(const std::shared_ptr<Platform::Sprite>& sprite) {
  if (fields_.playButtonSymbol) fields_.playButtonSymbol->SetSprite(sprite);
}

void VideoPlayerUIScript::Play() {
  RequireFields();
  fields_.player->Play();
  ShowSymbol(fields_.pauseSprite);
}

void VideoPlayerUIScript::Pause() {
  RequireFields();
  fields_.player->Pause();
  ShowSymbol(playSprite_);
}

void VideoPlayerUIScript::Stop() {
  RequireFields();
  fields_.player->Stop();
  ShowSymbol(playSprite_);
}

void VideoPlayerUIScript::Update() {
  // Before Initialize succeeds, the player field has not been checked and may be null.
  if (!initialized_) return;
  auto& player = *fields_.player;
  if (!player.IsPlaying()) return;
  // Frame 750 of 3000 gives 0.25. The division is done in double because a float cannot hold every
  // frame number above 16777216 exactly.
  const float value =
      KnownLength(player)
          ? static_cast<float>(static_cast<double>(player.Frame()) / static_cast<double>(player.FrameCount()))
          : 0.0f;
  // SetValue raises the change event that calls Seek. Without the flag, each update would set the
  // player's frame again from the rounded slider value.
  updating_ = true;
  // Clears the flag on every way out, also when a handler throws; left set, it would block the
  // user's seeking.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{updating_};
  fields_.progressBar->SetValue(value);
}

// The handlers capture a plain this pointer, so a new subscription token must be added to this
// list as well.
void VideoPlayerUIScript::OnDestroy() {
  for (auto* token :
       {&endToken_, &errorToken_, &preparedToken_, &playToken_, &screenPlayToken_, &fullscreenToken_, &seekToken_})
    token->Reset();
}

void VideoPlayerUIScript::Seek(float value) {
  auto& player = *fields_.player;
  // A stream of unknown length has nowhere to seek to (it would rewind to frame 0).
  if (!updating_ && KnownLength(player)) {
    const auto frames = static_cast<double>(player.FrameCount());
    // The fraction is cut off: 0.5 of 3001 frames is 1500.5, so frame 1500.
    player.SetFrame(static_cast<std::int64_t>(std::trunc(frames * static_cast<double>(value))));
  }
  // Runs for the echo from Update as well, which is how the current time advances during playback.
  fields_.currentTimeText->SetText(GetDuration(player.Time()));
}

void VideoPlayerUIScript::ToggleFullscreen() {
  auto ui = fields_.uiRect->Owner();
  if (!fullscreen_) {
    ui->SetParent(fullscreenRect_->Owner());
    fullscreenOrientation_.Apply(*this);
  } else {
    // Leaving full screen puts the UI directly under this component's own object, whatever its
    // parent was before.
    ui->SetParent(Owner());
    defaultOrientation_.Apply(*this);
  }
  fullscreen_ = !fullscreen_;
}

// Adds up fixed steps, first for the delay and then for the fade. With a step of 0.02 and the
// default times, the bar stays opaque for about 200 steps, then loses 0.02 of its alpha on each of
// about 50 steps.
Platform::Routine VideoPlayerUIScript::Fade() {
  double delay = 0;
  double fade = 0;
  while (true) {
    auto& bar = *fields_.uiBar;
    auto barObject = bar.Owner();
    // The routine's only exit: it ends once the bar or its object is gone.
    if (!barObject || !bar.Exists()) co_return;
    if (!barObject->ActiveSelf()) {
      co_await Platform::WaitForSeconds(1);
      continue;
    }
    // An interruption restarts the full delay. The state is checked once a second here, so the
    // delay can start up to about a second after the pointer has left.
    if (pointerOverBar_ || !fields_.player->IsPlaying()) {
      delay = 0;
      fade = 0;
      bar.SetAlpha(1);
      co_await Platform::WaitForSeconds(1);
      continue;
    }
    const double step = Platform::Time::FixedDeltaTime();
    if (delay < fields_.uiFadeDelay) {
      delay += step;
    } else if (fade < fields_.uiFadeTime) {
      fade += step;
      bar.SetAlpha(static_cast<float>(1 - fade / fields_.uiFadeTime));
    }
    co_await Platform::NextFixedStep{};
  }
}

}  // namespace Kelvora::App::UI

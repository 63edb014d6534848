/*
 * Switches one bubble between an alert text and an info icon and fades it in and out. Show,
 * ShowInfo and Hide do not animate themselves: they set what is visible, a target alpha and the
 * state of a countdown. Update drives that countdown, whose end picks icon or fade-out, and a
 * single Fade routine moves the alpha towards whatever the target is at that frame.
 */
#include "Kelvora.App/UI/InputFieldMessageScript.h"

#include <algorithm>
#include <cmath>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"

namespace Kelvora::App::UI {

void InputFieldMessageScript::Awake() { Prepare(); }

void InputFieldMessageScript::Prepare() {
  // The timer doubles as the mark that this has run, so the click and the countdown are subscribed
  // once.
  if (*showTimer_) return;
  backgroundImage_ = GetComponent<Platform::Image>();
  canvasGroup_ = GetComponent<Platform::CanvasGroup>();
  field_ = GetComponentInParent<KVInputField>();
  *showTimer_ = std::make_shared<TovixTools::Widgets::Timer>(Settings::MessageShowSecs);
  const Platform::ObjectHandle<InputFieldMessageScript> self(
      std::static_pointer_cast<InputFieldMessageScript>(shared_from_this()));
  (*showTimer_)->Register(std::static_pointer_cast<InputFieldMessageScript>(shared_from_this()), [self] {
    const auto bubble = self.Get();
    if (!bubble) return;
    const auto field = bubble->field_.lock();
    if (field && field->IsFocused())
      bubble->ShowInfo();
    else
      bubble->SetTargetAlpha(0);
  });
  if (const auto button = GetComponent<Platform::Button>()) {
    clickToken_ = button->OnClick().Subscribe([self] {
      const auto bubble = self.Get();
      if (!bubble) return;
      // The field script is looked up at each tap, so a field without one simply ignores the tap.
      if (const auto help = bubble->GetComponentInParent<FieldScript>()) help->ShowHelp();
    });
  }
}

void InputFieldMessageScript::Start() {
  const auto canvas = GetComponent<Platform::Canvas>();
  const auto owner = Owner();
  if (!canvas || !owner) return;
  // The search starts at the parent to leave out the bubble's own canvas. A root order of 10 gives
  // 15; without a root the order is 5.
  const auto root = owner->Parent() ? Platform::Canvas::RootCanvasOf(*owner->Parent()) : nullptr;
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder((root ? root->SortingOrder() : 0) + 5);
}

void InputFieldMessageScript::Update() { (*showTimer_)->Update(); }

void InputFieldMessageScript::OnDisable() {
  // The fade ends with the object; the next target change starts a new one from this alpha.
  if (fadeRoutine_->IsRunning()) StopRoutine(*fadeRoutine_);
  *fadeRoutine_ = Platform::RoutineHandle();
}

void InputFieldMessageScript::SetAlertShown(bool shown) {
  if (infoImage) infoImage->SetActive(!shown);
  if (backgroundImage_) backgroundImage_->SetEnabled(shown);
  if (text) text->SetEnabled(shown);
}

void InputFieldMessageScript::Show(const std::string& message) {
  // Must come first: SetAlertShown skips a background image that has not been fetched yet.
  Prepare();
  SetAlertShown(true);
  if (text) text->SetText(message);
  SetTargetAlpha(1);
  (*showTimer_)->Start();
}

// Stopping the countdown keeps the icon from expiring by itself.
void InputFieldMessageScript::ShowInfo() {
  Prepare();
  SetAlertShown(false);
  SetTargetAlpha(1);
  (*showTimer_)->Stop();
}

// Only shortens the countdown and leaves the outcome to its end. With 6 s in total and a delay of
// 1 s, 4 s remaining are cut to 1 s by setting the elapsed time to 5, while 0.5 s remaining are
// left alone. A stopped timer, as after ShowInfo, is started first so that its end can come.
void InputFieldMessageScript::Hide() {
  Prepare();
  auto& timer = **showTimer_;
  if (!timer.IsRunning()) timer.Start();
  if (timer.RemainingSeconds() > Settings::MessageFadeDelaySecs)
    timer.SetElapsedSeconds(timer.TotalSeconds() - Settings::MessageFadeDelaySecs);
}

void InputFieldMessageScript::SetTargetAlpha(float alpha) {
  targetAlpha_ = alpha;
  const auto owner = Owner();
  // A running Fade picks up the new target by itself, so a second routine would only double the
  // speed. An inactive bubble just remembers the target.
  if (!fadeRoutine_->IsRunning() && owner && owner->ActiveInHierarchy() && Enabled()) *fadeRoutine_ = StartRoutine(Fade());
}

Platform::Routine InputFieldMessageScript::Fade() {
  while (true) {
    if (!canvasGroup_) co_return;
    // Close enough counts as arrived: the alpha is set exactly, and touches are then caught or let
    // through to match.
    if (std::abs(canvasGroup_->Alpha() - targetAlpha_) < 1e-3f) {
      canvasGroup_->SetAlpha(targetAlpha_);
      canvasGroup_->SetBlocksRaycasts(targetAlpha_ != 0);
      co_return;
    }
    // A full change from 0 to 1 takes MessageFadeSecs, a half change half of that; the clamps
    // below keep the last step from passing the target.
    const float step = static_cast<float>(Platform::Time::DeltaTime()) / Settings::MessageFadeSecs;
    const float alpha = canvasGroup_->Alpha();
    canvasGroup_->SetAlpha(alpha < targetAlpha_ ? std::min(targetAlpha_, alpha + step)
                                                : std::max(targetAlpha_, alpha - step));
    co_await Platform::NextFrame{};
  }
}

}  // namespace Kelvora::App::UI

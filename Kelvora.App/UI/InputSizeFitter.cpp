/*
 * Measures the text of an input field and writes the result to the layout element beside it. Four
 * field events and enabling all lead to Restart, which keeps at most one Fit routine running.
 * Without a field or a layout element nothing happens.
 */
#include "Kelvora.App/UI/InputSizeFitter.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::UI {

void InputSizeFitter::Awake() {
  field_ = GetComponent<KVInputField>();
  layout_ = GetComponent<Platform::LayoutElement>();
  if (!field_) return;
  const Platform::ObjectHandle<InputSizeFitter> self(std::static_pointer_cast<InputSizeFitter>(shared_from_this()));
  // The text passed along is ignored; Fit measures the text component itself.
  const auto reset = [self](const std::string& text) {
    if (const auto fitter = self.Get()) fitter->ResetHeight(text);
  };
  tokens_->push_back(field_->OnChangedPostVal().Subscribe(reset));
  tokens_->push_back(field_->OnEndEdit().Subscribe(reset));
  tokens_->push_back(field_->FocusGainedEvent().Subscribe(reset));
  tokens_->push_back(field_->FocusLostEvent().Subscribe(reset));
}

void InputSizeFitter::OnEnable() { Restart(); }

void InputSizeFitter::ResetHeight(const std::string&) {
  const auto owner = Owner();
  if (owner && owner->ActiveInHierarchy()) Restart();
}

void InputSizeFitter::Restart() {
  if (!field_ || !layout_) return;
  // Begins anew so the measurement comes a frame after the latest change.
  if (routine_->IsRunning()) StopRoutine(*routine_);
  *routine_ = StartRoutine(Fit());
}

Platform::Routine InputSizeFitter::Fit() {
  while (true) {
    co_await Platform::NextFrame{};  // the text has been laid out
    const auto text = field_->TextComponent();
    if (!text) co_return;
    const auto viewport = field_->TextViewport();
    // A stretched viewport has a negative size delta, so subtracting adds its insets: text 100 and
    // delta -12 need 112.
    const float needed = text->PreferredHeight() - (viewport ? viewport->SizeDelta().Y : 0.0f);
    // From a height of 80, a need of 112 first sets 224 and measures again next frame; then 224 is
    // enough and the height settles at 112.
    if (layout_->PreferredHeight() < needed) {
      layout_->SetPreferredHeight(2 * needed);
      continue;
    }
    layout_->SetPreferredHeight(needed);
    co_return;
  }
}

}  // namespace Kelvora::App::UI

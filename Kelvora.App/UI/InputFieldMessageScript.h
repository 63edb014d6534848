// InputFieldMessageScript: the alert bubble under a validated text field. It shows the alert of
// a failing test for a while, or only a small info icon while the field is edited, fades in and
// out, and opens the field's help when tapped.
//
//   bubble->Show("At least 3 characters");   // alert, 6 s from now
//   bubble->ShowInfo();                       // the icon only, until something else changes it
//   bubble->Hide();                           // at most one more second, then fades out
//
// The bubble lives inside a KVInputField whose object (or an ancestor) carries a FieldScript.
// When its timer runs out it turns into the icon if the field has focus, else it fades out.
// Its canvas draws at its root canvas's order + 5, over the fields below it. A fade moves the
// canvas group's alpha towards the target over MessageFadeSecs; a bubble disabled mid-fade
// resumes from the alpha it reached. Touches are caught only while the target is shown.
//
// Thread rule: main thread only. Ownership: a component of the bubble's object; `text` and
// `infoImage` are references into the bubble (set by the template).
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "TovixTools.Widgets/Timer.h"

namespace Kelvora::App::UI {

class KVInputField;

class InputFieldMessageScript final : public Platform::Component {
 public:
  InputFieldMessageScript() = default;
  InputFieldMessageScript(const InputFieldMessageScript& other)
      : Platform::Component(other), text(other.text), infoImage(other.infoImage) {}

  std::shared_ptr<KVText> text;
  std::shared_ptr<Platform::GameObject> infoImage;

  void Show(const std::string& message);
  void ShowInfo();
  void Hide();

  // The alert's countdown (made when the component wakes).
  [[nodiscard]] TovixTools::Widgets::Timer& ShowTimer() { return **showTimer_; }
  [[nodiscard]] float TargetAlpha() const noexcept { return targetAlpha_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<InputFieldMessageScript>(*this);
  }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(text, infoImage);
  }

 private:
  // Takes its parts and makes its timer, once: on waking, or at the first call of its field,
  // which in a copied tree may come before the bubble itself has woken.
  void Prepare();
  void SetTargetAlpha(float alpha);
  void SetAlertShown(bool shown);
  Platform::Routine Fade();

  Platform::NotCopied<std::shared_ptr<TovixTools::Widgets::Timer>> showTimer_;
  std::shared_ptr<Platform::Image> backgroundImage_;
  std::shared_ptr<Platform::CanvasGroup> canvasGroup_;
  std::weak_ptr<KVInputField> field_;
  Platform::NotCopied<Platform::RoutineHandle> fadeRoutine_;
  Platform::NotCopied<Platform::Subscription> clickToken_;
  float targetAlpha_ = 0;
};

}  // namespace Kelvora::App::UI

// InputSizeFitter: makes a multi-line KVInputField grow and shrink with its text inside a
// layout, through the LayoutElement on the same object.
//
//   auto fitter = field->Owner()->AddComponent<InputSizeFitter>();   // with a LayoutElement
//
// One frame after a change of the text, the end of an edit, a change of focus or enabling,
// the preferred height becomes the text's preferred height plus the insets of the field's
// text viewport. Growing takes two frames (first twice the need, then exactly), shrinking one.
// The layout pass already ranks the LayoutElement above the text on the object.
//
// Thread rule: main thread only. Ownership: a component of the field's object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/KVInputField.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/LayoutElement.h"

namespace Kelvora::App::UI {

class InputSizeFitter final : public Platform::Component {
 public:
  InputSizeFitter() = default;
  InputSizeFitter(const InputSizeFitter& other) : Platform::Component(other) {}

  // Starts the height routine while the object is active.
  void ResetHeight(const std::string& text);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<InputSizeFitter>(*this);
  }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void Restart();
  Platform::Routine Fit();

  std::shared_ptr<KVInputField> field_;
  std::shared_ptr<Platform::LayoutElement> layout_;
  Platform::NotCopied<Platform::RoutineHandle> routine_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI

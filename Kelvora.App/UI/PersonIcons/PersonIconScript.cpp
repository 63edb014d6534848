/*
 * Gives a person tile its selection and dimming by passing calls on to a toggle and a canvas group
 * that Initialize looks up. While a part is absent, its getter returns false and its setter does
 * nothing, but RegisterOnToggled throws, as it has no subscription to hand back.
 */
#include "Kelvora.App/UI/PersonIcons/PersonIconScript.h"

#include <utility>

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::PersonIcons {

void PersonIconScript::Initialize() {
  const auto owner = Owner();
  // Without an owner the parts found earlier are kept.
  if (!owner) return;
  toggle_ = owner->GetComponentInChildren<Platform::Toggle>(true);
  canvasGroup_ = owner->GetComponent<Platform::CanvasGroup>();
}

bool PersonIconScript::Selected() const { return toggle_ && toggle_->IsOn(); }

void PersonIconScript::SetSelected(bool value) {
  if (toggle_) toggle_->SetIsOn(value);
}

bool PersonIconScript::Interactable() const { return canvasGroup_ && canvasGroup_->Interactable(); }

void PersonIconScript::SetInteractable(bool value) {
  if (!canvasGroup_) return;
  canvasGroup_->SetInteractable(value);
  canvasGroup_->SetAlpha(value ? 1.0f : 0.5f);
}

Platform::Subscription PersonIconScript::RegisterOnToggled(std::function<void(bool)> listener) {
  if (!toggle_) throw Platform::InvalidOperationException("The person icon has no toggle to listen to.");
  return toggle_->OnValueChanged().Subscribe(std::move(listener));
}

}  // namespace Kelvora::App::UI::PersonIcons

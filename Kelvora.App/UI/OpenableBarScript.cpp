/*
 * Opens and closes a content rectangle under a bar and closes neighbouring bars when it opens.
 * Initialize places the content, records the closed sprite and wires the button; taps then reach
 * SetOpen, where the state changes happen. The open state is not stored: Open reads it from the
 * content object's active flag.
 */
#include "Kelvora.App/UI/OpenableBarScript.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Layout.h"

namespace Kelvora::App::UI {

Platform::Task<> OpenableBarScript::OnScreenLoaded(const Data::Args&) {
  Initialize();
  return Platform::Task<>::CompletedTask();
}

void OpenableBarScript::Initialize() {
  const auto owner = Owner();
  if (!owner) return;
  // Read before SetOpen(false) below, which puts this sprite on the image; the other order would
  // assign an unset sprite.
  closedSprite_ = openImage ? openImage->GetSprite() : nullptr;
  const auto parent = owner->Parent();
  if (viewWindow && viewWindow->Owner()) {
    const auto content = viewWindow->Owner();
    content->SetParent(parent);
    content->SetSiblingIndex(owner->SiblingIndex() + 1);
  }
  SetOpen(false);
  button_ = owner->GetComponent<Platform::Button>();
  if (button_) {
    const std::weak_ptr<OpenableBarScript> weak = std::static_pointer_cast<OpenableBarScript>(shared_from_this());
    *clickToken_ = button_->OnClick().Subscribe([weak] {
      if (const auto self = weak.lock()) self->SetOpen(!self->Open());
    });
  }
  // Runs after the button look-up, because SetInteractable skips a missing button.
  SetInteractable(interactable);
  parentTransform_ = parent ? parent->GetComponent<Platform::RectTransform>() : nullptr;
  parentScroll_ = parent ? parent->GetComponentInParent<Platform::ScrollRect>() : nullptr;
}

void OpenableBarScript::SetInteractable(bool value) {
  interactable = value;
  if (button_) button_->SetInteractable(value);
  if (openImage && openImage->Owner()) openImage->Owner()->SetActive(value);
}

bool OpenableBarScript::Open() const {
  const auto content = viewWindow ? viewWindow->Owner() : nullptr;
  return content && content->ActiveSelf();
}

void OpenableBarScript::SetOpen(bool value) {
  const auto owner = Owner();
  const auto content = viewWindow ? viewWindow->Owner() : nullptr;
  if (content) content->SetActive(value);
  if (openImage) openImage->SetSprite(value ? openSprite : closedSprite_);
  if (value && owner) {
    if (!hasOpened_) {
      // Set before the event is raised, so a handler that calls SetOpen(true) does not raise it
      // again or collect the siblings twice.
      hasOpened_ = true;
      onFirstOpen_.Raise(std::static_pointer_cast<OpenableBarScript>(shared_from_this()));
      if (const auto parent = owner->Parent()) {
        for (const auto& child : parent->Children()) {
          if (child == owner) continue;
          if (const auto bar = child->GetComponent<OpenableBarScript>()) siblingBars_->push_back(bar);
        }
      }
    }
    // The recursion stops after one level, since SetOpen(false) skips this block.
    for (const auto& weak : *siblingBars_)
      if (const auto bar = weak.lock(); bar && bar->Exists()) bar->SetOpen(false);
    if (moveOnOpen) {
      // The content goes to the front first; placing the bar at 0 then pushes it to 1, right below
      // the bar.
      if (content) content->SetSiblingIndex(0);
      owner->SetSiblingIndex(0);
      ScrollToTop();
    }
  }
  if (parentTransform_) Platform::Layout::MarkDirty(*parentTransform_);
}

// The scroll view has no scrollbar control: its normalised position stands for the bar's value.
void OpenableBarScript::ScrollToTop() const {
  if (!parentScroll_) return;
  if (parentScroll_->Vertical())
    parentScroll_->SetVerticalNormalizedPosition(1);
  else
    parentScroll_->SetHorizontalNormalizedPosition(1);
}

}  // namespace Kelvora::App::UI

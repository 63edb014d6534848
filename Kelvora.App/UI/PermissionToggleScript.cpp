/*
 * Connects a child toggle to a permission-change event in two stages: Awake takes the toggle at
 * once, and the SetUp coroutine subscribes to it after the field lookup has finished. The
 * fireEvents_ flag, shared by SetIsOn and the subscribed handler, keeps changes made through
 * SetIsOn from being raised as the user's own.
 */
#include "Kelvora.App/UI/PermissionToggleScript.h"

#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI {

bool PermissionToggleScript::IsOn() const { return toggle_ && toggle_->IsOn(); }

void PermissionToggleScript::SetIsOn(bool value) {
  if (!toggle_) return;
  // The toggle raises its change synchronously: the flag covers exactly that change.
  fireEvents_ = false;
  toggle_->SetIsOn(value);
  fireEvents_ = true;
}

void PermissionToggleScript::Awake() {
  toggle_ = GetComponentInChildren<Platform::Toggle>(true);
  Platform::Forget(SetUp());
}

Platform::Task<> PermissionToggleScript::SetUp() {
  // The component may be gone when the lookup resumes, so members are reached through this handle,
  // asked again after the await, and not through this.
  const Platform::ObjectHandle<PermissionToggleScript> self(
      std::static_pointer_cast<PermissionToggleScript>(shared_from_this()));
  const auto fieldScript = GetComponent<FieldScript>();
  if (!fieldScript) co_return;
  const auto field = co_await fieldScript->GetField();
  const auto box = self.Get();
  if (!box) co_return;
  // A null field leaves the label as it was, but the toggle is still subscribed below.
  if (const auto label = box->GetComponentInChildren<KVText>(true); label && field)
    label->SetText(field->Value1().value_or(""));
  if (!box->toggle_) co_return;
  *box->toggleToken_ = box->toggle_->OnValueChanged().Subscribe([self](bool isOn) {
    const auto shown = self.Get();
    if (shown && shown->fireEvents_ && shown->onValueChanged_->HasHandlers())
      shown->onValueChanged_->Raise(shown->permission, isOn);
  });
  box->listening_ = true;
}

}  // namespace Kelvora::App::UI

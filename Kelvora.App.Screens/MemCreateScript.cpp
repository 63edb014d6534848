/*
 * Shows either the confirm button or the not-finished object, depending on whether the form's
 * fields are valid. Initialize subscribes to the fields and the button, then asks for one
 * judgement straight away and another once the rows have arrived. Those requests and later field
 * changes go through UpdateValidity, which waits a frame before CheckValidity decides. A tap on
 * confirm runs OnConfirmClicked under the loading popup and ends in the subclass's OnConfirm.
 */
#include "Kelvora.App.Screens/MemCreateScript.h"

#include <utility>

#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::Screens {

void MemCreateScript::Initialize() {
  // Dropping earlier subscriptions first means a repeated call does not handle a change or tap
  // twice.
  tokens_.clear();
  for (const auto& field : fields) {
    if (!field || !field->Field()) continue;
    // A field hidden now is not watched while it stays hidden; one that a form shows later (the
    // repeat of a password, shown once the password is valid) is watched from then on, since
    // CheckValidity requires it then.
    const Platform::ObjectHandle<UI::MemInfoFieldScript> watched(field);
    tokens_.push_back(field->Field()->OnValidityChanged().Subscribe([this, watched](bool valid) {
      const auto field = watched.Get();
      if (field && field->Owner()->ActiveSelf()) UpdateValidity(valid);
    }));
  }
  if (confirmButton) {
    tokens_.push_back(confirmButton->OnClick().Subscribe([this] {
      if (confirming_) return;  // a second tap while the first is on its way
      Platform::Forget(ConfirmUnderLoading());
    }));
  }
  UpdateValidity(true);
  StartRoutine(JudgeWhenRowsArrived());
}

Platform::Task<> MemCreateScript::FieldRowsArrived() const {
  std::vector<Platform::Task<>> waits;
  for (const auto& field : fields) {
    if (!field || !field->Field()) continue;
    Platform::TaskCompletionSource<> arrived;
    // The callback holds its own copy of the source, so it can complete the task after this loop
    // has moved on.
    field->Field()->CallWhenLimitsSet([arrived] { arrived.TrySetResult(); });
    waits.push_back(arrived.GetTask());
  }
  auto all = Platform::WhenAll(std::move(waits));
  co_await std::move(all);
}

Platform::Routine MemCreateScript::JudgeWhenRowsArrived() {
  auto arrived = FieldRowsArrived();
  co_await std::move(arrived);
  for (const auto& field : fields) {
    if (field && field->Field()) field->Field()->UpdateAutoValidity();
  }
  UpdateValidity(true);
}

void MemCreateScript::UpdateValidity(bool fieldValue) { StartRoutine(ValidityRoutine(fieldValue)); }

Platform::Routine MemCreateScript::ValidityRoutine(bool fieldValue) {
  co_await Platform::NextFrame{};
  const bool valid = CheckValidity(fieldValue);
  if (notFinishedMessage) notFinishedMessage->SetActive(!valid);
  if (confirmButton) confirmButton->Owner()->SetActive(valid);
}

bool MemCreateScript::CheckValidity(bool fieldValue) {
  // A false from the changed field settles it at once. A true speaks for that field only, so the
  // loop still asks the others: with the second of three shown fields invalid, a true from the
  // first still gives false.
  if (!fieldValue) return false;
  for (const auto& field : fields) {
    if (!field || !field->Owner()->ActiveSelf()) continue;
    if (field->Field() && !field->Field()->IsValid()) return false;
  }
  return true;
}

Platform::Task<> MemCreateScript::ConfirmUnderLoading() {
  const Platform::ObjectHandle<MemCreateScript> self(std::static_pointer_cast<MemCreateScript>(shared_from_this()));
  confirming_ = true;
  auto confirming = AppManager::Popups()->ShowLoading(OnConfirmClicked(), true);
  try {
    co_await std::move(confirming);
  } catch (...) {
    // The form can be destroyed during the wait, hence the handle test. The flag is lowered on
    // failure too, or later taps would be ignored.
    if (self) confirming_ = false;
    throw;
  }
  if (self) confirming_ = false;
}

Platform::Task<> MemCreateScript::OnConfirmClicked() {
  const Platform::ObjectHandle<MemCreateScript> self(std::static_pointer_cast<MemCreateScript>(shared_from_this()));
  std::vector<std::shared_ptr<UI::KVInputField>> shown;
  // The list is fixed before the first wait, so a field shown or hidden during validation does not
  // change which fields are checked.
  for (const auto& field : fields) {
    if (field && field->Field() && field->Owner()->ActiveInHierarchy()) shown.push_back(field->Field());
  }
  for (const auto& field : shown) {
    auto validating = field->UpdateValidity();
    const bool valid = co_await std::move(validating);
    // The first failure ends the run: if the second of three fields fails, the third is not
    // validated and OnConfirm is not called.
    if (!self || !valid) co_return;
  }
  auto confirm = OnConfirm();
  co_await std::move(confirm);
}

void MemCreateScript::OnDestroy() {
  tokens_.clear();
  UI::MemInfoBaseScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens

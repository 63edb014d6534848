/*
 * Links a repeat field with its base field in both directions: the base shows this object and, if
 * it has a password component, knows this script as its repeat field, while this field tests its
 * text against the base.
 */
#include "Kelvora.App/UI/MemConfirmFieldScript.h"

#include <string>

#include "Kelvora.App/UI/MemPasswordFieldScript.h"

namespace Kelvora::App::UI {

void MemConfirmFieldScript::Awake() {
  MemInfoFieldScript::Awake();
  if (baseField) baseField->SetShowOnValid(Owner());
  JoinPasswordField();
}

void MemConfirmFieldScript::Start() {
  MemInfoFieldScript::Start();
  JoinPasswordField();  // a password component added after this one woke
}

// Awake and Start both call this, so the password component may be given the same script twice.
void MemConfirmFieldScript::JoinPasswordField() {
  if (!baseField) return;
  if (const auto password = baseField->GetComponent<MemPasswordFieldScript>())
    password->SetRepeatField(std::static_pointer_cast<MemConfirmFieldScript>(shared_from_this()));
}

void MemConfirmFieldScript::AddValidityTests() {
  if (!baseField) return;
  const Platform::ObjectHandle<KVInputField> base(baseField);
  Field()->AddAlertedValidityTest(
      [base](const std::string& text) {
        const auto repeated = base.Get();
        // A base field that is gone fails the test.
        return repeated && text == repeated->Text();
      },
      KVInputField::DbKey::InvalidAlert);
  const Platform::ObjectHandle<KVInputField> field(Field());
  *baseChangedToken_ = baseField->OnChangedPostVal().Subscribe([field](const std::string&) {
    // With "abc" in both fields, changing the base to "abd" must make this untouched field
    // invalid, so it is tested again here.
    if (const auto repeat = field.Get()) repeat->UpdateAutoValidity();
  });
}

Platform::Task<> MemConfirmFieldScript::StoreAfterValidEdit() {
  if (!baseField || !baseField->Owner()) co_return;
  if (const auto password = baseField->GetComponent<MemPasswordFieldScript>()) co_await password->Store();
}

}  // namespace Kelvora::App::UI

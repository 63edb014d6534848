// MemConfirmFieldScript: a repeat field that must hold the same text as baseField (a new
// password, typed twice). It is shown only while baseField is valid, and when required its
// equality test (alert InvalidAlert) runs again whenever baseField changes. It stores nothing
// itself; when baseField is a password field, the password is stored at whichever valid end of
// edit comes last once both texts match (see MemPasswordFieldScript).
//
//   auto repeat = AddMemInfoField<MemConfirmFieldScript>(repeatField, {.required = true}, nullptr, nullptr,
//                                                        [&](MemConfirmFieldScript& f) { f.baseField = password; });
//
// Thread rule: main thread only. Ownership: a component of the field's object; baseField is a
// reference into the same form.
#pragma once

#include <memory>

#include "Kelvora.App/UI/MemInfoFieldScript.h"

namespace Kelvora::App::UI {

class MemConfirmFieldScript final : public MemInfoFieldScript {
 public:
  MemConfirmFieldScript() = default;
  MemConfirmFieldScript(const MemConfirmFieldScript& other) : MemInfoFieldScript(other), baseField(other.baseField) {}

  // Template reference: the field whose text must be repeated.
  std::shared_ptr<KVInputField> baseField;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemConfirmFieldScript>(*this);
  }

 protected:
  void Awake() override;
  void Start() override;
  void AddValidityTests() override;
  Platform::Task<> StoreAfterValidEdit() override;
  // The repeated field shows this object: letting go of it ends the reference cycle.
  void OnDestroy() override { baseField.reset(); }
  void RemapReferences(const Platform::ReferenceMap& map) override {
    MemInfoFieldScript::RemapReferences(map);
    map.Remap(baseField);
  }

 private:
  void JoinPasswordField();

  Platform::NotCopied<Platform::Subscription> baseChangedToken_;
};

}  // namespace Kelvora::App::UI

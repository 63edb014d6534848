// MemPhoneFieldScript: the phone number of a role's first active phone row, shown as
// "+{prefix}{area code}{number}". When required, the text must read as a phone number (PhoneNum;
// alert InvalidAlert). The store writes the three parts into the first active phone row, or
// inserts a new active one when the role has none.
//
//   auto phone = AddMemInfoField<MemPhoneFieldScript>(field, {.required = true},
//                                                     &MemPhoneFieldScript::DisplayPhone,
//                                                     &MemPhoneFieldScript::StorePhone);
//
// A field without required has no test: a store of a text that is not a phone number writes
// nothing and logs a warning.
//
// Thread rule: main thread only. Ownership: a component of the field's object.
#pragma once

#include <memory>

#include "Kelvora.App/UI/MemInfoFieldScript.h"

namespace Kelvora::App::UI {

class MemPhoneFieldScript final : public MemInfoFieldScript {
 public:
  MemPhoneFieldScript() = default;
  MemPhoneFieldScript(const MemPhoneFieldScript& other) : MemInfoFieldScript(other) {}

  void DisplayPhone();
  void StorePhone();

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemPhoneFieldScript>(*this);
  }

 protected:
  void AddValidityTests() override;
};

}  // namespace Kelvora::App::UI

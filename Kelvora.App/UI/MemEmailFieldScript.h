// MemEmailFieldScript: the e-mail address of a role. When required, the text must be a valid
// address (IEmailManager::IsValidAddress; alert InvalidAlert) and, at the end of an edit, be
// the role's own address or one that no member uses (alert ExistsAlert).
//
//   auto email = AddMemInfoField<MemEmailFieldScript>(field, {.required = true},
//                                                     &MemEmailFieldScript::DisplayEmail,
//                                                     &MemEmailFieldScript::StoreEmail);
//
// The store lower-cases the address into the role's Email and its first active e-mail row (a
// new one when the role has none).
//
// Thread rule: main thread only. Ownership: a component of the field's object.
#pragma once

#include <memory>

#include "Kelvora.App/UI/MemInfoFieldScript.h"

namespace Kelvora::App::UI {

class MemEmailFieldScript final : public MemInfoFieldScript {
 public:
  MemEmailFieldScript() = default;
  MemEmailFieldScript(const MemEmailFieldScript& other) : MemInfoFieldScript(other) {}

  void DisplayEmail();
  void StoreEmail();

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemEmailFieldScript>(*this);
  }

 protected:
  void AddValidityTests() override;
};

}  // namespace Kelvora::App::UI

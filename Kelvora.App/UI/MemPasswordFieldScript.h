// MemPasswordFieldScript: the account's password. StorePassword hands the text to the account
// (DbMemberData::SetPassword on Data), hashed on a worker thread; the plain text is neither shown,
// logged nor kept. A password that a repeat field (MemConfirmFieldScript) repeats is stored only
// while the repeat holds the same text and is valid, so an unconfirmed password is never stored:
// of the two valid ends of edit, the one that makes them match stores it.
//
//   auto password = AddMemInfoField<MemPasswordFieldScript>(field, {}, nullptr,
//                                                           &MemPasswordFieldScript::StorePassword);
//
// Thread rule: main thread only. Ownership: a component of the field's object; the repeat field
// is held weakly.
#pragma once

#include <memory>

#include "Kelvora.App/UI/MemInfoFieldScript.h"

namespace Kelvora::App::UI {

class MemConfirmFieldScript;

class MemPasswordFieldScript final : public MemInfoFieldScript {
 public:
  MemPasswordFieldScript() = default;
  MemPasswordFieldScript(const MemPasswordFieldScript& other) : MemInfoFieldScript(other) {}

  void StorePassword();

  // The repeat field that confirms this password (set by the repeat field itself).
  void SetRepeatField(const std::shared_ptr<MemConfirmFieldScript>& repeat) { repeat_ = repeat; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemPasswordFieldScript>(*this);
  }

 private:
  Platform::ObjectHandle<MemConfirmFieldScript> repeat_;
};

}  // namespace Kelvora::App::UI

// MemZipCodeFieldScript: the postal code of a role's first active address. When required, the
// end of an edit looks the code up (an empty or unknown code fails with the row's InvalidAlert);
// the store fills the address from the row found: zip, city, state, country, county and, when
// the postal-code row has one, the time zone.
//
//   auto zip = AddMemInfoField<MemZipCodeFieldScript>(field, {.required = true},
//                                                     &MemZipCodeFieldScript::DisplayZipCode,
//                                                     &MemZipCodeFieldScript::StoreZipCode);
//
// A field without required never looks its code up: a store whose text is not the code of the
// last row found writes nothing and logs a warning.
//
// Thread rule: main thread only. Ownership: a component of the field's object.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/MemAddressFieldScript.h"
#include "Kelvora.Client/Tables/DbZipCodes.h"

namespace Kelvora::App::UI {

class MemZipCodeFieldScript final : public MemAddressFieldScript {
 public:
  MemZipCodeFieldScript() = default;
  MemZipCodeFieldScript(const MemZipCodeFieldScript& other) : MemAddressFieldScript(other) {}

  // The postal-code row found by the last test, or none.
  std::shared_ptr<Client::Tables::DbZipCodes> zipCode;

  void DisplayZipCode();
  void StoreZipCode();

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemZipCodeFieldScript>(*this);
  }

 protected:
  void AddValidityTests() override;
};

}  // namespace Kelvora::App::UI

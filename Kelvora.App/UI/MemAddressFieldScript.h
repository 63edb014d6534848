// MemAddressFieldScript: a member-data field of one address line of a role's first active
// address. With a childField (the next line) set, the next line is shown only while this one
// holds text: emptying a line empties and hides the next, which in turn hides the one after.
//
//   auto line1 = AddMemInfoField<MemAddressFieldScript>(field1, {}, &MemAddressFieldScript::DisplayAddress1,
//                                                       &MemAddressFieldScript::StoreAddress1,
//                                                       [&](MemAddressFieldScript& f) { f.childField = line2; });
//
// A store writes the line into the first active address; a role without one gets a new active
// address holding the line, but only for a non-empty line.
//
// Thread rule: main thread only. Ownership: a component of the field's object; childField is a
// reference into the same form.
#pragma once

#include <functional>
#include <memory>

#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"

namespace Kelvora::App::UI {

class MemAddressFieldScript : public MemInfoFieldScript {
 public:
  MemAddressFieldScript() = default;
  MemAddressFieldScript(const MemAddressFieldScript& other) : MemInfoFieldScript(other), childField(other.childField) {}

  // Template reference: the field of the next address line, or none.
  std::shared_ptr<MemInfoFieldScript> childField;

  // The shared store step: setProperty writes into the first active address of Role as it is
  // now (a new active address for a non-empty text when the role has none).
  [[nodiscard]] Platform::Task<> StoreAddress(std::function<void(Client::Tables::DbMemberAddresses&)> setProperty);

  void DisplayAddress1();
  void DisplayAddress2();
  void DisplayAddress3();
  void StoreAddress1();
  void StoreAddress2();
  void StoreAddress3();

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemAddressFieldScript>(*this);
  }

 protected:
  void Awake() override;
  void Start() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    MemInfoFieldScript::RemapReferences(map);
    map.Remap(childField);
  }

 private:
  void DisplayLine(int line);
  void StoreLine(int line);
  void FollowText(const std::string& text);
  void FollowTextOnce(const std::string& text);

  Platform::NotCopied<Platform::Subscription> changedToken_;
  bool following_ = false;
};

}  // namespace Kelvora::App::UI

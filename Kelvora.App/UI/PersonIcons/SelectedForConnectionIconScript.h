// SelectedForConnectionIconScript: a slot on one object that holds either a member tile or a
// contact tile: the person picked for a new connection or an introduction.
//
//   slot->Initialize();                          // both tiles empty
//   co_await slot->SetID(4201);                  // a member: searched, with the viewer's state
//   co_await slot->SetID(contact->TempMemberRoleID());   // a contact picked for an invitation
//   slot->Clear();                               // or SetID(DbMemberRoleMaster::None)
//
// The button keeps the template's state until the first SetID or Clear: clearing disables it,
// a completed SetID enables it; both then raise OnChanged(slot) once. A failing member search or
// connection lookup fails SetID with the member tile as it was and neither the button nor
// OnChanged touched (the contact is already cleared).
// Thread rule: main thread only; SetID resumes there after each wait. Ownership: a component of
// the slot's object, beside its member and contact tiles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Kelvora.App/UI/PersonIcons/ContactIconScript.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/ControlEvent.h"

namespace Kelvora::App::UI::PersonIcons {

class SelectedForConnectionIconScript final : public Platform::Component {
 public:
  using SlotPtr = std::shared_ptr<SelectedForConnectionIconScript>;

  SelectedForConnectionIconScript() = default;
  SelectedForConnectionIconScript(const SelectedForConnectionIconScript&) = default;

  // Found by Initialize on the slot's own object.
  std::shared_ptr<MemberIconScript> memberScript;
  std::shared_ptr<ContactIconScript> contactScript;
  std::shared_ptr<Platform::Button> button;

  [[nodiscard]] Platform::ControlEvent<SlotPtr>& OnClick() noexcept { return onClick_; }
  [[nodiscard]] Platform::ControlEvent<SlotPtr>& OnChanged() noexcept { return onChanged_; }

  void Initialize();
  // DbMemberRoleMaster::None clears; a contact's temporary id shows the contact; any other id
  // shows that member's search result.
  [[nodiscard]] Platform::Task<> SetID(std::int64_t memberRoleID);
  void Clear();

  // The member tile shows a member, or the contact tile holds a contact.
  [[nodiscard]] bool Filled() const;
  [[nodiscard]] bool HasMember() const;
  // The held contact lists this address (exact comparison).
  [[nodiscard]] bool HasContactEmail(const std::string& email) const;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<SelectedForConnectionIconScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(memberScript, contactScript, button, onClick_, onChanged_);
  }

 private:
  [[nodiscard]] SlotPtr Self() { return std::static_pointer_cast<SelectedForConnectionIconScript>(shared_from_this()); }
  void ShowFilled(bool enabled);

  Platform::ControlEvent<SlotPtr> onClick_;
  Platform::ControlEvent<SlotPtr> onChanged_;
  Platform::NotCopied<Platform::Subscription> clickToken_;
};

}  // namespace Kelvora::App::UI::PersonIcons

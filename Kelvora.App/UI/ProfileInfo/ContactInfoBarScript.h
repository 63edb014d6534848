// ContactInfoBarScript: the contact section of a profile: the member-data fields of the shown
// role and its birthdate. Which rows stay depends on whose profile it is and on the member:
//   own profile: the fields are editable and store themselves; a person's birthdate is filled
//     from the role and stored at every change (cleared: no date), and the organisation-only
//     rows go;
//   another member's profile: filled fields are read-only, empty ones lose their row; a
//     person's birthdate is shown as text, or its row goes when there is none;
//   an organisation: the birthdate is text only and never stored; from the second role on, the
//     rows that do not apply to an organisation's further roles (nonOrgFields) go.
//
//   co_await contacts->Initialize(account, role);
//
// Thread rule: main thread only. Ownership: a component of the bar's object; the fields and row
// objects are references into the bar's tree.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/DateFieldScript.h"
#include "Kelvora.App/UI/MemInfoBaseScript.h"
#include "Kelvora.App/UI/ProfileInfo/IProfileInfoBar.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::ProfileInfo {

class ContactInfoBarScript final : public MemInfoBaseScript, public IProfileInfoBar {
 public:
  using ObjectList = std::vector<std::shared_ptr<Platform::GameObject>>;

  ContactInfoBarScript() = default;
  ContactInfoBarScript(const ContactInfoBarScript& other)
      : MemInfoBaseScript(other),
        nonOrgFields(other.nonOrgFields),
        orgOnlyFields(other.orgOnlyFields),
        birthdateField(other.birthdateField) {}

  // Template parts.
  ObjectList nonOrgFields;
  ObjectList orgOnlyFields;
  std::shared_ptr<DateFieldScript> birthdateField;

  [[nodiscard]] Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                            std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ContactInfoBarScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    MemInfoBaseScript::RemapReferences(map);
    map.Remap(nonOrgFields, orgOnlyFields, birthdateField);
  }

 private:
  using RolePtr = std::shared_ptr<Client::Tables::DbMemberRoleMaster>;

  void AdditionalFieldSetup(const Client::Tables::DbMemberData& data, const RolePtr& role,
                            void (ContactInfoBarScript::*notOrgAction)(const RolePtr&));
  void NotOrgCanEdit(const RolePtr& role);
  void NotOrgNoEdit(const RolePtr& role);
  void ShowOthersFields();

  Platform::NotCopied<Platform::Subscription> birthdateToken_;
};

}  // namespace Kelvora::App::UI::ProfileInfo

/*
 * Fills a profile's contact fields, then shapes them by whether the profile is the signed-in
 * member's own and whether its membership is an organisation's. Initialize passes
 * AdditionalFieldSetup the step to run for a non-organisation; an organisation skips it. On
 * another member's profile, ShowOthersFields then locks the filled fields and removes the blank
 * ones, so the values must be loaded first.
 */
#include "Kelvora.App/UI/ProfileInfo/ContactInfoBarScript.h"

#include <optional>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::ProfileInfo {

namespace {

void DestroyAll(const ContactInfoBarScript::ObjectList& objects) {
  for (const auto& object : objects)
    if (object && object->Exists()) Platform::Destroy(object);
}

}  // namespace

Platform::Task<> ContactInfoBarScript::Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                                  std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) {
  if (!data) throw Platform::ArgumentNullException("data");
  if (!role) throw Platform::ArgumentNullException("role");
  // The bar can be destroyed while the load is awaited, so members are reached afterwards only
  // through this handle, and a null result ends the setup.
  const Platform::ObjectHandle<ContactInfoBarScript> self(
      std::static_pointer_cast<ContactInfoBarScript>(shared_from_this()));
  co_await PopulateFields(data, role);
  const auto bar = self.Get();
  if (!bar) co_return;
  if (IsOwnProfile(role)) {
    bar->AdditionalFieldSetup(*data, role, &ContactInfoBarScript::NotOrgCanEdit);
  } else {
    bar->AdditionalFieldSetup(*data, role, &ContactInfoBarScript::NotOrgNoEdit);
    bar->ShowOthersFields();
  }
}

void ContactInfoBarScript::AdditionalFieldSetup(const Client::Tables::DbMemberData& data, const RolePtr& role,
                                                void (ContactInfoBarScript::*notOrgAction)(const RolePtr&)) {
  if (!Extensions::GetMembership(data)->IsOrg()) {
    (this->*notOrgAction)(role);
    return;
  }
  // An organisation has no birthdate: the field only shows text, so a picked date that would
  // never be stored cannot be offered.
  if (birthdateField && birthdateField->Exists()) birthdateField->MakeTextOnly();
  // An organisation's role with index 0 keeps these fields; with index 1, for example, they are
  // destroyed.
  if (role->GetRoleIndex() > 0) DestroyAll(nonOrgFields);
}

void ContactInfoBarScript::NotOrgCanEdit(const RolePtr& role) {
  if (birthdateField) {
    // Set before listening, so the stored value is not written back.
    birthdateField->SetValue(role->Birthdate());
    *birthdateToken_ = birthdateField->OnValueChanged().Subscribe(
        [role](const std::optional<Platform::DateTime>& value) { role->SetBirthdate(value); });
  }
  DestroyAll(orgOnlyFields);
}

void ContactInfoBarScript::NotOrgNoEdit(const RolePtr& role) {
  if (!birthdateField) return;
  if (const auto birthdate = role->Birthdate()) {
    birthdateField->SetValue(birthdate);
    birthdateField->MakeTextOnly();
  } else if (const auto row = birthdateField->Owner()->Parent()) {
    // With no birthdate stored, the field's parent object is destroyed, taking the field with it.
    Platform::Destroy(row);
  }
}

void ContactInfoBarScript::ShowOthersFields() {
  for (const auto& field : fields) {
    // Null, destroyed or inactive fields are skipped, so a hidden blank field keeps its row.
    if (!field || !field->Exists() || !field->Owner()->ActiveInHierarchy()) continue;
    if (!field->Text().empty()) {
      field->Field()->SetReadOnly(true);
    } else if (const auto row = field->Owner()->Parent()) {
      Platform::Destroy(row);
    }
  }
}

}  // namespace Kelvora::App::UI::ProfileInfo

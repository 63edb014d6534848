/*
 * Fills the description popup from one role: the base sets the title, key line and descriptions
 * and decides whether editing is allowed, and that answer either locks the qualifications field or
 * wires it to write back to the role.
 */
#include "Kelvora.App/UI/Popups/RoleDescPopupScript.h"

#include <string>

#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI::Popups {

bool RoleDescPopupScript::Initialize(const std::shared_ptr<Client::Tables::DbRoleMaster>& role) {
  if (!role) throw Platform::ArgumentNullException("role");
  if (qualificationsField) qualificationsField->SetText(role->Qualifications().value_or(""));
  const bool editable = DescPopupScript::Initialize(role->Name().value_or(""), Platform::Format("RoleID: {0}", role->RowID()),
                                                    role, EditRights::Admin);
  if (!qualificationsField) return editable;
  if (!editable) {
    qualificationsField->SetReadOnly(true);
    return false;
  }
  // Held weakly, so this subscription does not keep the role alive; an edit after the row is gone
  // is dropped.
  std::weak_ptr<Client::Tables::DbRoleMaster> row = role;
  *qualificationsToken_ = qualificationsField->OnEndValidEdit().Subscribe([row](const std::string& text) {
    if (const auto shown = row.lock()) shown->SetQualifications(text);
  });
  return true;
}

}  // namespace Kelvora::App::UI::Popups

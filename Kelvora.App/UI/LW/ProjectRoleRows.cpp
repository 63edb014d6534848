/*
 * Shows one stored role id in a role row and turns a missing catalogue role into an empty row and
 * a false result.
 */
#include "Kelvora.App/UI/LW/ProjectRoleRows.h"

#include <utility>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::LW {

Platform::Task<bool> ShowStoredRole(std::shared_ptr<RolesDisplayScript::RoleRowScript> row, std::int64_t roleID) {
  const Platform::ObjectHandle<RolesDisplayScript::RoleRowScript> handle(row);
  row.reset();
  // The handler only clears this flag. The logging and the emptying of the row then run outside
  // the try block, where a KeyNotFoundException of their own would not be swallowed.
  bool found = true;
  try {
    const auto shown = handle.Get();
    if (!shown) co_return false;
    auto showing = shown->ShowRole(roleID);
    co_await std::move(showing);
  } catch (const Platform::KeyNotFoundException&) {
    found = false;
  }
  if (found) co_return true;

  Platform::Log::Warning(Platform::Format(
      "The stored role {0} is missing from the role catalogue or no longer active; its row is left empty.", roleID));
  // Asked for again, as the row may have gone during the lookup; the warning is logged either way.
  const auto shown = handle.Get();
  if (!shown) co_return false;
  shown->SetSelectedRole(nullptr);
  if (const auto& field = shown->Field()) {
    // An empty field has no text to clear, so its validity is refreshed directly.
    if (field->Text().empty())
      field->UpdateAutoValidity();
    else
      field->SetText("");
  }
  co_return false;
}

}  // namespace Kelvora::App::UI::LW

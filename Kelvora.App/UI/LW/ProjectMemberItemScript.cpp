/*
 * Loads a project's active members and hands them to the member row family, whose ShowMember then
 * fills the row.
 */
#include "Kelvora.App/UI/LW/ProjectMemberItemScript.h"

#include <utility>

#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> ProjectMemberItemScript::Initialize(ParentPtr project, FieldPtr infoField,
                                                     RefreshAction refreshDisplay) {
  if (!project) throw Platform::ArgumentNullException("project");
  const auto self = shared_from_this();
  auto reading = project->ProjectMembersList()->TypedGetActive();
  auto members = co_await std::move(reading);
  // If the object was destroyed during the load, no rows are made.
  if (!self->Exists()) co_return;
  co_await MemberItemScript::Initialize(std::move(project), std::move(infoField), std::move(refreshDisplay),
                                        std::move(members));
}

// ShowMember takes just the base row, so the refresh action is not used here.
Platform::Task<> ProjectMemberItemScript::Initialize(ScriptPtr baseRow, RefreshAction) {
  co_await ShowMember(std::move(baseRow));
}

}  // namespace Kelvora::App::UI::LW

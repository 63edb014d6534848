/*
 * Reads a role's activities for the project set through SetProjectID, passes them to the shared
 * row builder, and gives each row its activity's content and a tap that opens it.
 */
#include "Kelvora.App/UI/LW/MemberActivityItemScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> MemberActivityItemScript::Initialize(ParentPtr role, FieldPtr infoField,
                                                      RefreshAction refreshDisplay) {
  if (!role) throw Platform::ArgumentNullException("role");
  // Holds the component across the suspension, because its scene object may be destroyed while the
  // read is pending; Exists() is then checked so that no rows are built for a list that is gone.
  const auto self = shared_from_this();
  auto reading = Extensions::GetActivity(role, ProjectID());
  auto activities = co_await std::move(reading);
  if (!self->Exists()) co_return;
  co_await ActivityItemScript::Initialize(std::move(role), std::move(infoField), std::move(refreshDisplay),
                                          std::move(activities));
}

std::string MemberActivityItemScript::GetNameText(const ScriptPtr&) {
  const auto task = Item()->DbParent();
  return task ? Extensions::GetNumberedName(*task) : std::string{};
}

Platform::Task<> MemberActivityItemScript::Initialize(ScriptPtr baseRow, RefreshAction) {
  AddLoadButton(ScreenName::LWActivity, {Data::Arg(Item())});
  ShowActivity(baseRow);
  co_return;
}

}  // namespace Kelvora::App::UI::LW

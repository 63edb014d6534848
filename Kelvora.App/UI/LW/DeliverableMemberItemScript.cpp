/*
 * Picks the members responsible for a deliverable out of its project's active members. The
 * template overload filters by member role ID and passes the result to the member row base class;
 * the row overload leaves the display to ShowMember.
 */
#include "Kelvora.App/UI/LW/DeliverableMemberItemScript.h"

#include <cstdint>
#include <set>
#include <utility>

#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbProjectMembers;

Platform::Task<> DeliverableMemberItemScript::Initialize(ParentPtr deliverable, FieldPtr infoField,
                                                         RefreshAction refreshDisplay) {
  if (!deliverable) throw Platform::ArgumentNullException("deliverable");
  const auto project = deliverable->DbParent();
  if (!project) throw Platform::InvalidOperationException("The deliverable is not under a project.");
  const auto self = shared_from_this();
  const auto listed = deliverable->ResponsibleMRIDList()->Snapshot();
  // The set drops repeated IDs and makes the test per member cheap: a list of 4, 4, 7 becomes 4,
  // 7.
  const std::set<std::int64_t> responsible(listed.begin(), listed.end());
  // The filter captures the set by value, so it does not depend on this method's local variables.
  auto ofDeliverable = project->ProjectMembersList()->GetActive(
      [responsible](const DbProjectMembers& member) { return responsible.contains(member.MemberRoleID()); });
  auto members = co_await std::move(ofDeliverable);
  if (!self->Exists()) co_return;
  co_await MemberItemScript::Initialize(std::move(deliverable), std::move(infoField), std::move(refreshDisplay),
                                        std::move(members));
}

Platform::Task<> DeliverableMemberItemScript::Initialize(ScriptPtr baseRow, RefreshAction) {
  co_await ShowMember(std::move(baseRow));
}

}  // namespace Kelvora::App::UI::LW

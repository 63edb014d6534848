/*
 * Builds a three-level tree of projects, deliverables and tasks from a single read of a role's
 * index. The index is folded into nested maps on the template, the projects are loaded and sorted
 * by name, and each project row passes its inner map to its deliverable list, which does the same
 * for tasks. Once the base class has finished, the toggle is connected and its current state
 * applied. Filtering only switches row objects on and off and loads nothing.
 */
#include "Kelvora.App/UI/LW/MemberTaskProjectItemScript.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Object.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::LW {
namespace {

// Collects a nested list's rows as their concrete type, leaving out those destroyed or already
// marked for destruction, so the filter does not count a row that is about to vanish. A null list
// gives an empty result.
template <typename TRow>
std::vector<std::shared_ptr<TRow>> LiveRowsOf(const std::shared_ptr<TRow>& list) {
  std::vector<std::shared_ptr<TRow>> live;
  if (!list) return live;
  for (const auto& row : list->Rows()) {
    auto typed = std::dynamic_pointer_cast<TRow>(row);
    if (typed && typed->Exists() && typed->Owner() && !typed->Owner()->IsDestroyRequested())
      live.push_back(std::move(typed));
  }
  return live;
}

}  // namespace

Platform::Task<> MemberTaskProjectItemScript::Initialize(ParentPtr role, FieldPtr infoField,
                                                         RefreshAction refreshDisplay) {
  if (!role) throw Platform::ArgumentNullException("role");
  // The cast restores the concrete type that the toggle's handle needs further down. The map is
  // emptied before the read, so ids from an earlier role do not remain if the read fails.
  const auto self = std::static_pointer_cast<MemberTaskProjectItemScript>(shared_from_this());
  *projectDeliverableTaskIDs = {};
  auto reading = role->MemberTasksList()->TypedGetActive();
  const auto index = co_await std::move(reading);
  if (!self->Exists()) co_return;
  ProjectDeliverableTaskIDs ids;
  std::vector<std::int64_t> projectIDs;
  for (const auto& row : index) {
    // This test must precede the next line, whose operator[] inserts the project. Index rows (3,
    // 7, 12), (3, 9, 40), (5, 8, 2) give the project ids [3, 5] and the map {3: {7: [12], 9:
    // [40]}, 5: {8: [2]}}.
    if (!ids.contains(row->ProjectID())) projectIDs.push_back(row->ProjectID());
    ids[row->ProjectID()][row->DeliverableID()].push_back(row->TaskID());
  }
  *projectDeliverableTaskIDs = std::move(ids);
  auto loading = AppManager::Projects()->GetProjects(std::move(projectIDs));
  auto projects = co_await std::move(loading);
  if (!self->Exists()) co_return;
  // A project without a name compares as empty text and so comes first; equal names keep the order
  // in which they were loaded.
  std::stable_sort(projects.begin(), projects.end(), [](const auto& a, const auto& b) {
    return a->Name().value_or("") < b->Name().value_or("");
  });
  co_await PermissionedItemScript::Initialize(std::move(role), std::move(infoField), std::move(refreshDisplay),
                                              std::move(projects));
  if (!self->Exists() || !showCompletedToggle) co_return;
  // The callback captures a handle instead of self, so the toggle does not keep this component
  // alive; once the component is gone, Get() yields null and a change does nothing.
  const Platform::ObjectHandle<MemberTaskProjectItemScript> list = self;
  *toggleToken_ = showCompletedToggle->OnValueChanged().Subscribe([list](bool on) {
    if (const auto alive = list.Get()) alive->ShowCompleted(on);
  });
  // The subscription reports only later changes, so the state the toggle already has is applied
  // here to the new rows.
  ShowCompleted(showCompletedToggle->IsOn());
}

Platform::Task<> MemberTaskProjectItemScript::Initialize(ScriptPtr baseRow, RefreshAction) {
  const auto project = Item();
  if (nameText) nameText->SetText(project->Name().value_or(""));
  if (completionText)
    completionText->SetText(Platform::Format("{0}/{1}", project->ActionItemDoneQty(), project->ActionItemTotalQty()));
  if (statusText) statusText->SetText(TovixTools::Utils::ToStringSpaced(project->Status()));
  AddLoadButton(ScreenName::LWProject, {Data::Arg(project)});
  if (!deliverableDisplay) co_return;
  deliverableDisplay->SetProject(project);
  const auto found = baseRow->projectDeliverableTaskIDs->find(project->RowID());
  *deliverableDisplay->deliverableTaskIDs = found != baseRow->projectDeliverableTaskIDs->end()
                                                ? found->second
                                                : MemberTaskDeliverableItemScript::DeliverableTaskIDs{};
  co_await deliverableDisplay->InitializeInternal(Parent(), nullptr, nullptr);
}

// Visibility is worked out from the tasks upward. With show false, a deliverable with one
// Completed and one open task stays visible with the open one, while a project whose tasks are all
// Completed is hidden. Both flags start false, so a row with no live children is hidden even when
// show is true.
void MemberTaskProjectItemScript::ShowCompleted(bool show) {
  for (const auto& project : *rows) {
    if (!project || !project->Exists() || !project->Owner() || project->Owner()->IsDestroyRequested()) continue;
    bool projectShown = false;
    for (const auto& deliverable : LiveRowsOf(project->deliverableDisplay)) {
      bool deliverableShown = false;
      for (const auto& task : LiveRowsOf(deliverable->TasksDisplay())) {
        const bool shown = show || task->Item()->Status() != Client::DbStatusMasterKeys::Completed;
        task->Owner()->SetActive(shown);
        deliverableShown = deliverableShown || shown;
      }
      deliverable->Owner()->SetActive(deliverableShown);
      projectShown = projectShown || deliverableShown;
    }
    project->Owner()->SetActive(projectShown);
  }
}

}  // namespace Kelvora::App::UI::LW

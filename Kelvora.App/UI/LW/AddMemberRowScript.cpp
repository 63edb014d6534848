/*
 * Lets a user pick a project member by name and makes that member responsible for the current
 * task. Initialize gathers the candidates, then hooks the field: the validity test turns the text
 * into a member id in selectedMember_, and the end-of-edit handler passes that id to Assign. When
 * nobody matches, SearchMembers opens the search screen instead. The work spans several awaits, so
 * the row is checked again after them before it is used.
 */
#include "Kelvora.App/UI/LW/AddMemberRowScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbMemberRoleMaster;

Platform::Task<> AddMemberRowScript::Initialize(std::shared_ptr<Client::Tables::DbProjectMaster> project,
                                                std::function<void()> refreshMembersAction) {
  if (!project) throw Platform::ArgumentNullException("project");
  const auto self = std::static_pointer_cast<AddMemberRowScript>(shared_from_this());
  // A missing field and a field without a suggestion list both end in the exception below.
  const auto suggestions = field ? field->GetComponent<InputSuggestionScript>() : nullptr;
  if (!suggestions)
    throw Platform::InvalidOperationException(Platform::Format("The add row {0} has no suggestion list.", Path()));
  *project_ = project;
  *refreshAction_ = std::move(refreshMembersAction);
  *members_ = AddRowSuggestions();

  const auto active = co_await project->ProjectMembersList()->TypedGetActive();
  // The self pointer keeps the component's memory valid across the await, but its engine object
  // may have been destroyed meanwhile, which Exists tells.
  if (!self->Exists()) co_return;
  std::vector<std::int64_t> ids;
  ids.reserve(active.size());
  for (const auto& member : active) ids.push_back(member->MemberRoleID());
  auto search = AppManager::Members()->SearchMembers(std::move(ids));
  const auto found = co_await std::move(search);
  // Returns to the main thread before the row and its candidates are touched.
  co_await Extensions::OnMainThread{};
  if (!self->Exists()) co_return;
  const auto idColumn = DbMemberRoleMaster::MemberRoleIDColumn();
  for (const auto& result : found) members_->Add(result.Get<std::int64_t>(idColumn), Extensions::GetFullName(result));

  const Platform::ObjectHandle<AddMemberRowScript> row(self);
  suggestions->Initialize(
      [row](const std::string& newText, const std::string& previousText) {
        const auto alive = row.Get();
        return alive ? alive->UpdateSuggestions(newText, previousText) : std::vector<std::string>{};
      },
      [row] {
        const auto alive = row.Get();
        if (!alive || !alive->field) return;
        Platform::Forget(SearchMembers(*alive->project_, alive->field->Text()));
      });
  tokens_->clear();
  tokens_->push_back(field->OnEndValidEdit().Subscribe([row](const std::string& text) {
    const auto alive = row.Get();
    // The empty text needs its own check: the validity test accepts it without resetting
    // selectedMember_, so the id of an earlier match may still be there.
    if (!alive || text.empty() || alive->selectedMember_->value == -1) return;
    Platform::Forget(Assign(row, alive->selectedMember_->value));
  }));
  field->AddValidityTest([row](const std::string& text) {
    const auto alive = row.Get();
    if (!alive || text.empty()) return true;
    // The result is kept, not just tested, because the end-of-edit handler takes the member from
    // here.
    alive->selectedMember_->value = alive->members_->Match(text);
    return alive->selectedMember_->value != -1;
  });
}

std::vector<std::string> AddMemberRowScript::UpdateSuggestions(const std::string& newText,
                                                               const std::string& previousText) {
  return members_->Update(newText, previousText, [this](std::int64_t id) { return Responsible(id); });
}

// Reads the task's list afresh on each call, so a member added a moment ago is already left out.
// Without a task nobody counts as responsible.
bool AddMemberRowScript::Responsible(std::int64_t memberRoleID) const {
  const auto& task = *currentTask_;
  if (!task) return false;
  const auto responsible = task->ResponsibleMRIDList()->Snapshot();
  return std::find(responsible.begin(), responsible.end(), memberRoleID) != responsible.end();
}

// Static and given a handle instead of using this, because the row can be destroyed while the role
// loads or the member is added.
Platform::Task<> AddMemberRowScript::Assign(Platform::ObjectHandle<AddMemberRowScript> row, std::int64_t memberRoleID) {
  auto alive = row.Get();
  if (!alive) co_return;
  // The task is fixed before the first await, so a later SetCurrentTask does not redirect an add
  // under way.
  const auto task = *alive->currentTask_;
  if (!task) throw Platform::InvalidOperationException("The add row has no task to add a member to.");
  // Gives up the strong pointer for the time of the awaits; the handle is asked again afterwards.
  // If the row is gone by then, the member is still added and only the refresh and the clearing
  // are skipped.
  alive.reset();
  const auto role = co_await AppManager::Members()->GetRole(memberRoleID);
  co_await Extensions::OnMainThread{};
  auto adding = Extensions::AddMember(task, role);
  (void)co_await AppManager::Popups()->ShowLoading(std::move(adding));
  alive = row.Get();
  if (!alive) co_return;
  // Calls a copy of the function, which stays valid even if the refresh replaces the stored one.
  if (const auto refresh = *alive->refreshAction_) refresh();
  // The refresh may have rebuilt the screen, so the field is checked again before it is emptied.
  if (alive->field && alive->field->Platform::Object::Exists()) alive->field->SetText("");
}

// Takes its arguments by value, so the coroutine owns them and does not depend on the row while
// the screen loads.
Platform::Task<> AddMemberRowScript::SearchMembers(std::shared_ptr<Client::Tables::DbProjectMaster> project,
                                                   std::string text) {
  std::vector<Data::Arg> sendData{Data::Arg(std::move(project)), Data::Arg(), Data::Arg(), Data::Arg(std::move(text))};
  co_await Platform::ReleaseContext(AppManager::Screens()->LoadScreen(ScreenName::LWMemberSearch, std::move(sendData)));
}

}  // namespace Kelvora::App::UI::LW

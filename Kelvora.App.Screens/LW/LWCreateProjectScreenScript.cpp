/*
 * Collects the data of a new project in a form, creates the project with default settings and
 * opens it. Loading puts one project row in project_, shares it with the form and wires the form's
 * changes to UpdateValidity, which swaps the create button and the unfinished message. A click
 * passes through OnCreateClicked to Create, which checks the form, sets creating_ and cleans up
 * after a failure, and on to CreateSteps, which does the awaited work. Both coroutines take the
 * screen weakly, so a running creation does not depend on it staying alive.
 */
#include "Kelvora.App.Screens/LW/LWCreateProjectScreenScript.h"

#include <exception>
#include <utility>

#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App/Data/ProjectDefaults.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::Screens::LW {

using Client::DbStatusMasterKeys;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectMaster;

Platform::Task<> LWCreateProjectScreenScript::OnScreenLoaded(const Data::Args& data) {
  if (!projectData || !createButton || !notFinishedMessage || !projectDefaults)
    throw Platform::InvalidOperationException("The project creation screen is missing a control.");
  std::shared_ptr<DbProjectMaster> handedBack;
  // Both tests are needed: an argument can be extracted and still be null, and then a new project
  // is made as if none had been passed.
  if (Extensions::TryExtract(data, handedBack) && handedBack) {
    project_ = std::move(handedBack);
    projectData->Initialize(project_);
    // Only a handed-back row already carries the member's entries, so only this branch fills the
    // fields from it.
    projectData->UpdateFieldsFromData();
  } else {
    const auto owner = AppManager::Members()->Current();
    // The owner's role and email are read just below, so a missing member must stop the loading
    // here.
    if (!owner) throw Platform::InvalidOperationException("A project can only be created by a signed-in member.");
    project_ = DbProjectMaster::Create(*AppManager::Database()->Client(), DbStatusMasterKeys::Active);
    project_->SetMemberRoleID(owner->MemberRoleID());
    project_->SetEmail(owner->Email());
    projectData->Initialize(project_);
  }

  // project_ keeps the row alive for the screen's lifetime; the weak capture adds no further
  // owner.
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(
      [project = std::weak_ptr<DbProjectMaster>(project_)]() -> Data::Arg { return project.lock(); });

  // The picker counts as complete until its first recomputation; the button follows what the
  // form's fields really hold, judged again once every field has its row.
  const std::weak_ptr<LWCreateProjectScreenScript> self =
      std::static_pointer_cast<LWCreateProjectScreenScript>(shared_from_this());
  // The event's bool is ignored and the form is asked afresh, so the button follows the same
  // answer Create will check.
  tokens_.push_back(projectData->OnChanged().Subscribe([self](bool) {
    if (const auto screen = self.lock(); screen && screen->projectData)
      screen->UpdateValidity(screen->projectData->GetIsComplete());
  }));
  // Judged once now, so the button and message agree from the start, and once more by the routine
  // when the rows are in.
  UpdateValidity(projectData->GetIsComplete());
  StartRoutine(JudgeWhenRowsArrived());
  createButton->OnClick().AddListener(std::static_pointer_cast<LWCreateProjectScreenScript>(shared_from_this()),
                                      &LWCreateProjectScreenScript::OnCreateClicked);
  co_return;
}

// Waits for the rows of the four fields, has each field judge its text again, and only then
// updates the button. The wait also ends when projectData is null, which is how OnDestroy releases
// it.
Platform::Routine LWCreateProjectScreenScript::JudgeWhenRowsArrived() {
  const auto arrived = [this] {
    return !projectData || FieldRowsArrived({projectData->nameField, projectData->missionField,
                                             projectData->shortDescField, projectData->valuesField});
  };
  co_await Platform::WaitUntil(arrived);
  if (!projectData) co_return;
  for (const auto& field :
       {projectData->nameField, projectData->missionField, projectData->shortDescField, projectData->valuesField})
    if (field) field->UpdateAutoValidity();
  UpdateValidity(projectData->GetIsComplete());
}

// The reset pointers also mark the screen as finished: JudgeWhenRowsArrived, UpdateValidity and
// Create test them for null before using them.
void LWCreateProjectScreenScript::OnDestroy() {
  tokens_.clear();
  projectData.reset();
  createButton.reset();
  notFinishedMessage.reset();
  projectDefaults.reset();
}

// Exactly one of the two is active: true shows the button and hides the message, false does the
// reverse.
void LWCreateProjectScreenScript::UpdateValidity(bool fieldsComplete) {
  if (createButton) createButton->Owner()->SetActive(fieldsComplete);
  if (notFinishedMessage) notFinishedMessage->SetActive(!fieldsComplete);
}

void LWCreateProjectScreenScript::OnCreateClicked() {
  if (creating_) return;  // one creation at a time: a second tap would make a second project
  Platform::Forget(Create(std::static_pointer_cast<LWCreateProjectScreenScript>(shared_from_this())));
}

Platform::Task<> LWCreateProjectScreenScript::Create(std::weak_ptr<LWCreateProjectScreenScript> self) {
  {
    // The inner block releases the strong reference before the await; held longer, it would keep
    // the screen alive for the whole creation.
    const auto screen = self.lock();
    if (!screen || !screen->projectData) co_return;
    // The form may have changed since the button was shown. A failed check brings the message back
    // and leaves creating_ false, so a later tap is still accepted.
    if (!screen->projectData->GetIsComplete()) {
      screen->UpdateValidity(false);
      co_return;
    }
    // Set before the first await and cleared only on failure. After a success it stays set, so a
    // tap while the next screen opens cannot create a second project.
    screen->creating_ = true;
  }
  std::exception_ptr failure;
  try {
    auto steps = CreateSteps(self);
    co_await std::move(steps);
  } catch (...) {
    // Kept so the clean-up can run first; the rethrow below then passes the same exception on to
    // the caller.
    failure = std::current_exception();
  }
  if (failure) {
    // The loading popup was kept up for the next screen, which will not come.
    AppManager::Popups()->ForceHideLoading();
    if (const auto screen = self.lock()) screen->creating_ = false;
    std::rethrow_exception(failure);
  }
}

// Copies the two pointers it needs from the screen and then works without it, so the steps after
// the first await run on even if the screen is destroyed.
Platform::Task<> LWCreateProjectScreenScript::CreateSteps(std::weak_ptr<LWCreateProjectScreenScript> self) {
  std::shared_ptr<DbProjectMaster> project;
  std::shared_ptr<UI::FieldScript> defaultsField;
  if (const auto screen = self.lock()) {
    project = screen->project_;
    defaultsField = screen->projectDefaults;
  }
  if (!project || !defaultsField) co_return;
  // With false the popup stays up after this read and covers the remaining steps, which is why
  // Create must hide it on failure.
  auto reading = AppManager::Popups()->ShowLoading(defaultsField->GetField(), false);
  const auto field = co_await std::move(reading);
  // A missing field row gives default-constructed defaults, and the creation goes on.
  const auto defaults = field ? field->GetJsonValue<Data::ProjectDefaults>() : Data::ProjectDefaults();

  const auto owner = AppManager::Members()->Current();
  const auto projects = AppManager::Projects();
  auto creating = projects->CreateProject(owner, project, defaults);
  const auto [task, memberTask] = co_await std::move(creating);

  auto updating = projects->UpdateCurrentActivity();
  const auto timing = co_await std::move(updating);
  // No timing means the member has no current activity, so one is started on the new project's
  // first task. Otherwise the running activity is left alone.
  if (!timing) {
    const auto client = AppManager::Database()->Client();
    auto activity = Client::DbRow::Create<DbProjectActivity>(DbStatusMasterKeys::InProgress);
    activity->SetMemberRoleID(owner->MemberRoleID());
    activity->SetStartTime(Platform::DateTime::UtcNow());
    auto adding = task->ProjectActivityList()->Add(activity);
    // The insert is awaited before the member task is given the RowID, so a failed insert never
    // leaves it pointing at an activity that was not added.
    co_await std::move(adding);
    auto activating = Client::PermissionUtils::Activate(*client, task, DbStatusMasterKeys::InProgress);
    co_await std::move(activating);
    memberTask->SetCurrentActivityID(activity->RowID());
    memberTask->ActivityIDList()->Add(activity->RowID());
    // The first call ran before this activity existed; the second lets the manager pick it up.
    auto again = projects->UpdateCurrentActivity();
    co_await std::move(again);
  }

  const auto app = AppManager::Screens();
  auto opening = app->LoadScreen(ScreenName::LWProject, app->LastHomeScreen(), {Data::Arg(project)});
  co_await std::move(opening);
}

}  // namespace Kelvora::App::Screens::LW

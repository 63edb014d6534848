// The task-picking popup's scene. "taskPopup": the popup "Assign Task" over a project the
// signed-in member owns, with the deliverable "Build" and its tasks "1. Frame" (free) and
// "2. Roof" (held by the member role the popup picks for: italic, marked, not tappable). Once
// the list is built it prints "ROWS {json}" with the screen rectangles of the two task rows,
// "free" and "held"; closing prints "PICKED name" or "PICKED none".
#include <memory>
#include <string>

#include "Kelvora.App/UI/Popups/TaskPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectTasks;
using UI::Popups::PopupDeliverableItemScript;
using UI::Popups::PopupTaskItemScript;
using UI::Popups::TaskPopupScript;

constexpr std::int64_t kViewer = 420100;
constexpr std::int64_t kRole = 420200;

// Builds the list, then reports where the two task rows are drawn.
Platform::Task<> Build(std::shared_ptr<TaskPopupScript> popup, std::shared_ptr<Client::Tables::DbProjectMaster> project) {
  co_await popup->Initialize(std::move(project), kRole);
  const auto deliverable =
      std::static_pointer_cast<PopupDeliverableItemScript>(popup->deliverableDisplay->Rows().at(0));
  const auto tasks = deliverable->tasksDisplay->Rows();
  Platform::Layout::Rebuild();
  const auto rect = [](const std::shared_ptr<Platform::GameObject>& row) {
    return Platform::Testing::Json(row->GetComponent<Platform::RectTransform>()->ScreenRect());
  };
  const nlohmann::json rows{{"free", rect(tasks.at(0)->GetGameObject())}, {"held", rect(tasks.at(1)->GetGameObject())}};
  Platform::Testing::Say("ROWS " + rows.dump());
}

const WidgetSceneRegistrar taskPopup("taskPopup", [](WidgetScene& scene) {
  // The owner's rights need no exchange: the client never reaches a service.
  scene.database->client = std::make_shared<Client::KelvoraClient>("http://127.0.0.1:9");
  auto& client = *scene.database->client;
  scene.members->current = Client::Tables::DbMemberRoleMaster::Create(client, kViewer, DbStatusMasterKeys::Active);
  auto project = Client::Tables::DbProjectMaster::Create(client, DbStatusMasterKeys::Active);
  // Keys as a read row has them, so the rows can be attached to their parents below.
  std::int64_t nextID = 7000;
  const auto keyed = [&nextID](auto& row) {
    row.ReadJson(nlohmann::json{{"rowID", nextID++}});
    row.OnDeserialization();
  };
  keyed(*project);
  project->SetMemberRoleID(kViewer);
  auto build = DbProjectDeliverables::Create(client, DbStatusMasterKeys::Active);
  keyed(*build);
  build->SetName("Build");
  Platform::Forget(project->ProjectDeliverablesList()->Add(build));
  // A list that is not on a service leaves its rows unattached: the rights come through the parent.
  build->SetParentID(project->RowID());
  build->SetDbParent(project);
  for (const char* name : {"Frame", "Roof"}) {
    auto task = DbProjectTasks::Create(client, DbStatusMasterKeys::Active);
    keyed(*task);
    task->SetName(name);
    if (std::string(name) == "Roof") task->ResponsibleMRIDList()->Add(kRole);
    Platform::Forget(build->ProjectTasksList()->Add(task));
    task->SetParentID(build->RowID());
    task->SetDbParent(build);
  }

  const auto popup = AppManager::Popups()->Show<TaskPopupScript>();
  scene.Keep(popup->OnClose().Subscribe([](const TaskPopupScript::TaskPtr& task) {
    Platform::Testing::Say("PICKED " + (task ? task->Name().value_or("") : std::string("none")));
  }));
  Platform::Forget(Build(popup, project));
});

}  // namespace
}  // namespace Kelvora::App::Testing

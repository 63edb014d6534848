// The task-picking popup over rows held on the device (the signed-in member owns the project,
// so its rights need no exchange): the deliverables with their tasks, a task the role holds
// drawn in italics with its marker and not tappable, what a tap and Back answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/Popups/TaskPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Web/SceneSnapshot.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using UI::Popups::PopupDeliverableItemScript;
using UI::Popups::PopupTaskItemScript;
using UI::Popups::TaskPopupScript;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using S = Client::DbStatusMasterKeys;

constexpr std::int64_t kViewer = 420100;
constexpr std::int64_t kRole = 420200;

class TaskPopup : public WidgetTest {
 protected:
  // "Build" with "Frame" (free) and "Roof" (held by the role), then "Empty" without tasks.
  TaskPopup() {
    database->client = std::make_shared<Client::KelvoraClient>("http://127.0.0.1:9");
    members->current = DbMemberRoleMaster::Create(*database->client, kViewer, S::Active);
    project = DbProjectMaster::Create(*database->client, S::Active);
    project->ReadJson(nlohmann::json{{"rowID", 7000}});
    project->OnDeserialization();
    project->SetMemberRoleID(kViewer);
    build = Deliverable("Build");
    free = Task(build, "Frame");
    held = Task(build, "Roof");
    held->ResponsibleMRIDList()->Add(kRole);
    (void)Deliverable("Empty");
  }
  std::shared_ptr<DbProjectDeliverables> Deliverable(const std::string& name) {
    auto row = DbProjectDeliverables::Create(*database->client, S::Active);
    row->ReadJson(nlohmann::json{{"rowID", ++nextID}});
    row->OnDeserialization();
    row->SetName(name);
    Run(project->ProjectDeliverablesList()->Add(row));
    Attach(row, project);
    return row;
  }
  std::shared_ptr<DbProjectTasks> Task(const std::shared_ptr<DbProjectDeliverables>& of, const std::string& name) {
    auto row = DbProjectTasks::Create(*database->client, S::Active);
    row->ReadJson(nlohmann::json{{"rowID", ++nextID}});
    row->OnDeserialization();
    row->SetName(name);
    Run(of->ProjectTasksList()->Add(row));
    Attach(row, of);
    return row;
  }
  // A list that is not on a service leaves its rows unattached (and without keys): the rights
  // come through the parent.
  template <typename TChild, typename TParent>
  static void Attach(const std::shared_ptr<TChild>& child, const std::shared_ptr<TParent>& parent) {
    child->SetParentID(parent->RowID());
    child->SetDbParent(parent);
  }
  template <typename T>
  T Run(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, 200);
    return task.Result();
  }
  void Run(Platform::Task<> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, 200);
    task.Result();
  }
  std::shared_ptr<TaskPopupScript> Open() {
    auto popup = AppManager::Popups()->Show<TaskPopupScript>();
    token = popup->OnClose().Subscribe([this](const TaskPopupScript::TaskPtr& task) { closed.push_back(task); });
    Run(popup->Initialize(project, kRole));
    driver.Step();
    return popup;
  }
  static std::vector<std::shared_ptr<PopupTaskItemScript>> Tasks(const PopupDeliverableItemScript& deliverable) {
    std::vector<std::shared_ptr<PopupTaskItemScript>> rows;
    for (const auto& row : deliverable.tasksDisplay->Rows())
      rows.push_back(std::static_pointer_cast<PopupTaskItemScript>(row));
    return rows;
  }

  std::int64_t nextID = 7000;
  std::shared_ptr<DbProjectMaster> project;
  std::shared_ptr<DbProjectDeliverables> build;
  std::shared_ptr<DbProjectTasks> free, held;
  std::vector<TaskPopupScript::TaskPtr> closed;
  Platform::Subscription token;
};

TEST_F(TaskPopup, ListsEachDeliverableWithItsTasksAndAHeldTaskIsItalicMarkedAndNotTappable) {
  const auto popup = Open();
  EXPECT_EQ(popup->Title(), "Assign Task");
  const auto deliverables = popup->deliverableDisplay->Rows();
  ASSERT_EQ(deliverables.size(), 2U);
  const auto first = std::static_pointer_cast<PopupDeliverableItemScript>(deliverables[0]);
  const auto empty = std::static_pointer_cast<PopupDeliverableItemScript>(deliverables[1]);
  EXPECT_EQ(first->nameText->GetText(), "1. Build");
  EXPECT_EQ(first->targetStartText->GetText(), "--");
  EXPECT_EQ(empty->nameText->GetText(), "2. Empty");
  EXPECT_THAT(Tasks(*empty), IsEmpty());
  EXPECT_FALSE(popup->deliverableDisplay->Owner()->ActiveSelf()) << "the template hidden";

  const auto tasks = Tasks(*first);
  ASSERT_EQ(tasks.size(), 2U);
  EXPECT_EQ(tasks[0]->nameText->GetText(), "1. Frame");
  EXPECT_EQ(tasks[0]->nameText->GetFontStyle(), Platform::FontStyle::Normal);
  EXPECT_FALSE(tasks[0]->assignedObj->ActiveSelf());
  EXPECT_TRUE(tasks[0]->GetComponent<Platform::Button>()->Interactable());
  EXPECT_EQ(tasks[0]->targetStartText->GetText(), "--");
  EXPECT_EQ(tasks[0]->statusText->GetText(), "Active");
  EXPECT_EQ(tasks[0]->criticalText->GetText(), "");
  // The held task: its name in italics as the text's style, never tags around the name.
  EXPECT_EQ(tasks[1]->nameText->GetText(), "2. Roof");
  EXPECT_EQ(tasks[1]->nameText->GetFontStyle(), Platform::FontStyle::Italic);
  EXPECT_TRUE(tasks[1]->assignedObj->ActiveSelf());
  EXPECT_FALSE(tasks[1]->GetComponent<Platform::Button>()->Interactable());

  // The page gets the held name plain, with the italic style for the whole text.
  Platform::SceneSnapshot snapshot;
  const auto drawn = snapshot.Take();
  std::vector<std::string> styles;
  for (const auto& [id, e] : drawn.items()) {
    if (snapshot.Find(id) != tasks[1]->nameText && snapshot.Find(id) != tasks[0]->nameText) continue;
    styles.push_back(e.at("t").get<std::string>() + " " + e.at("fst").get<std::string>());
    EXPECT_FALSE(e.contains("r")) << "no styled runs: the name has no tags";
  }
  EXPECT_THAT(styles, testing::UnorderedElementsAre("1. Frame Normal", "2. Roof Italic"));

  // A tap on the held task changes nothing; one on the free task picks it and closes.
  EXPECT_FALSE(tasks[1]->GetComponent<Platform::Button>()->Click());
  driver.Step();
  EXPECT_TRUE(popup->Exists());
  EXPECT_THAT(closed, IsEmpty());
  EXPECT_TRUE(tasks[0]->GetComponent<Platform::Button>()->Click());
  driver.Step(2);
  EXPECT_FALSE(popup->Exists());
  EXPECT_THAT(closed, ElementsAre(free));
}

TEST_F(TaskPopup, BackAndTheCloseButtonAnswerNone) {
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "Back" : "Close");
    closed.clear();
    const auto popup = Open();
    if (back)
      EXPECT_FALSE(popup->OnGoBack());
    else
      ASSERT_TRUE(popup->GetComponentInChildren<Platform::Button>()->Click());
    driver.Step(2);
    EXPECT_FALSE(popup->Exists());
    EXPECT_THAT(closed, ElementsAre(nullptr));
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing

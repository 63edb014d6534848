// ProjectWorldScene: the project-work lists in a real Chromium against the test service.
// `ProjectWorldScene NAME` starts a throwaway cluster and test service as the service tests do,
// writes the project world (WorkRowsTest), signs the owner in on the task screen and builds the
// scene NAME on that screen's 480 x 800 canvas with the real managers. After its first frame it
// prints "RECTS {json}" (the screen rectangle of each object it shows, by key), the texts the
// test looks for ("TEXT key value") and "ADDRESS url", then serves the page until its standard
// input closes. The device's dialogs are asked in the page. An unknown name lists the known
// ones and exits with 2.
//
//   taskLists     the task screen's member, activity and document lists of "Plan 1": one member
//                 that may be removed ("memberDelete"), one running activity of the owner's with
//                 an item done,
//                 one document link "Harbour plan" that may be removed ("documentDelete").
//   deliverables  a deliverable "Solo" with one timed task of one item: the deliverable and task
//                 lists, the running activity's checklist ("tick") and a "post" button that
//                 posts the activity and lists both again (it prints "POSTED").
//   myTasks       the owner's task tree over "Harbour": Plan 1 (completed), Plan 2 and Build 1
//                 (completed), with its show-completed toggle ("showCompleted").
//   projectForm   the stranger's project forms on the project screen: "Anchor" editable ("editName", "editReason"),
//                 "Harbour" view only ("viewName", "viewReason"; it prints "VIEW TEXT text" and
//                 "VIEW REASON index" on a change).
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/LW/ActionItemTemplates.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/LW/DeliverableListTemplates.h"
#include "Kelvora.App/UI/LW/MyTasksTemplates.h"
#include "Kelvora.App/UI/LW/ProjectDataScript.h"
#include "Kelvora.App/UI/LW/TaskListTemplates.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Web/PageDialogs.h"
#include "Platform/Web/WebFrontEnd.h"
#include "tests/Integration/AppProjectWidgets/WorkRowsTest.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::ActionItem;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using Platform::Testing::Say;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// The post of the scene "deliverables": posts the activity, waits for the cascade and both
// clients' writes, and lists deliverables and tasks again.
class PostStep final : public Platform::Component {
 public:
  void Begin() {
    if (!running_) StartRoutine(Post());
  }

  std::function<Platform::Task<>()> post;
  std::shared_ptr<Client::KelvoraClient> client;
  std::shared_ptr<DbProjectTasks> task;
  std::shared_ptr<DbProjectDeliverables> deliverable;
  std::shared_ptr<DbProjectMaster> project;
  std::shared_ptr<UI::LW::DeliverableItemScript> deliverableRows;
  std::shared_ptr<UI::LW::DeliverableTaskItemScript> taskRows;

 private:
  Platform::Routine Post() {
    running_ = true;
    auto posted = post();
    co_await std::move(posted);
    const auto completed = [this] {
      return task->Status() == Client::DbStatusMasterKeys::Completed &&
             deliverable->Status() == Client::DbStatusMasterKeys::Completed;
    };
    co_await Platform::WaitUntil(completed);
    auto landed = client->WaitUntilFinished();
    co_await std::move(landed);
    deliverableRows->ResetDisplay();
    taskRows->ResetDisplay();
    co_await Platform::NextFrame();
    auto deliverablesShown = deliverableRows->Initialize(project, nullptr, nullptr);
    co_await std::move(deliverablesShown);
    auto tasksShown = taskRows->Initialize(deliverable, nullptr, nullptr);
    co_await std::move(tasksShown);
    // The reset hid the lists' panels; a host shows them once built.
    deliverableRows->Owner()->Parent()->SetActive(true);
    taskRows->Owner()->Parent()->SetActive(true);
    Say("POSTED");
  }

  bool running_ = false;
};

class Scene;
using SceneBuilder = void (Scene::*)();
std::map<std::string, SceneBuilder>& Scenes();
std::string& SceneName() {
  static std::string name;
  return name;
}

class Scene : public WorkRowsTest {
 public:
  // A band of the page between bottom and top (fractions of its height), on a full-screen
  // canvas of the scene's own in the signed-in screen (the screens of the service fixture hold
  // only a header).
  std::shared_ptr<Platform::GameObject> Band(const std::string& name, float bottom, float top) {
    if (!page_) {
      page_ = UI::AnchoredChild("Page", nullptr, {0, 0}, {1, 1});
      page_->AddComponent<Platform::Canvas>();
      page_->AddComponent<Platform::GraphicRaycaster>();
      page_->AddComponent<Platform::Image>()->SetColor({0.96F, 0.97F, 0.98F, 1.0F});
    }
    return UI::AnchoredChild(name, page_, {0.02F, bottom}, {0.98F, top});
  }
  void Show(const std::string& key, const std::shared_ptr<Platform::GameObject>& object) { shown_[key] = object; }
  void Text(const std::string& key, const std::string& value) { texts_.emplace_back(key, value); }
  // A button of the scene's own, at the band's place.
  std::shared_ptr<Platform::Button> OwnButton(const std::string& key, const std::string& label, float bottom,
                                              float top) {
    auto object = Band(key, bottom, top);
    object->AddComponent<Platform::Image>()->SetColor({0.8F, 0.85F, 0.9F, 1});
    auto text = UI::AnchoredChild("label", object, {0, 0}, {1, 1})->AddComponent<UI::KVText>();
    text->SetText(label);
    Show(key, object);
    return object->AddComponent<Platform::Button>();
  }
  // Waits for a task while the frames go on, as the scene's steps need.
  template <typename T>
  T Await(Platform::Task<T> task) {
    return Run(std::move(task));
  }
  void Await(Platform::Task<> task) { Run(std::move(task)); }
  void Idle() { driver.RunUntilIdle(); }

  // Builds the named scene, then serves it until standard input closes.
  void Serve() {
    services.display->SetSize(480, 800);
    Platform::WebFrontEnd web;
    Platform::ServiceLocator::SetNativeDialogs(std::make_shared<Platform::PageDialogs>([&web] { return &web; }));
    (this->*Scenes().at(SceneName()))();
    Idle();

    web.Start();
    auto& engine = Platform::Engine::Instance();
    const double frame = 1.0 / 60;
    engine.Tick(frame);
    web.AfterFrame();
    nlohmann::json rects = nlohmann::json::object();
    for (const auto& [key, object] : shown_)
      rects[key] = Platform::Testing::Json(object->GetComponent<Platform::RectTransform>()->ScreenRect());
    Say("RECTS " + rects.dump());
    for (const auto& [key, value] : texts_) Say("TEXT " + key + " " + value);
    // What went wrong while the scene was built, for whoever reads the test's output.
    for (const auto& line : log.Lines())
      if (line.starts_with("Exception") || line.starts_with("Error")) std::cerr << "ProjectWorldScene: " << line << '\n';
    Say("ADDRESS " + web.Address());
    Platform::Testing::ServeUntilInputCloses(web, engine, frame);
    Platform::ServiceLocator::SetNativeDialogs(services.nativeDialogs);
  }

  // The task screen's member and activity lists.
  void TaskLists() {
    owner.role->SetFirstName("Olan");
    member.role->SetFirstName("Mira");
    auto task = WriterTasks(0)[0];
    AssignWriter(member, task);
    auto activity = Client::DbRow::Create<DbProjectActivity>(Client::DbStatusMasterKeys::InProgress);
    activity->SetMemberRoleID(owner.role->MemberRoleID());  // the member, who logged none, may go
    activity->SetStartTime(Platform::Time::UtcNow() - Platform::TimeSpan(1, 5, 0));
    activity->ActionItemsCompletedList()->SetItems({0});
    Client::ServiceTesting::Wait(task->ProjectActivityList()->Add(activity));
    auto doc = Client::DbRow::Create<Client::Tables::DbProjectDocs>(Client::DbStatusMasterKeys::Active);
    doc->SetName("Harbour plan");
    doc->SetURL("https://example.org/plan");
    Client::ServiceTesting::Wait(project->ProjectDocsList()->Add(doc));
    task->DocList()->SetItems({doc->RowID()});
    Flush();
    SignInOnTaskScreen(owner);
    const auto appTask = AppTask(task);

    auto members = UI::LW::BuildTaskMemberList(Band("members", 0.62F, 0.88F));
    Await(members->Initialize(appTask, nullptr, [] {}));
    auto activities = UI::LW::BuildTaskActivityList(Band("activity", 0.36F, 0.58F));
    Await(activities->Initialize(appTask, nullptr, nullptr));
    auto documents = UI::LW::BuildTaskDocumentList(Band("documents", 0.1F, 0.32F), true);
    Await(documents->Initialize(appTask, nullptr, [] {}));
    Idle();
    const auto memberRows = LiveRows(members);
    const auto activityRows = LiveRows(activities);
    const auto documentRows = LiveRows(documents);
    if (memberRows.size() != 1 || activityRows.size() != 1 || documentRows.size() != 1)
      throw std::runtime_error("the task lists are not as written");
    Show("memberDelete", memberRows[0]->deleteButton->Owner());
    Text("member", memberRows[0]->nameText->GetText());
    Show("documentDelete", documentRows[0]->deleteButton->Owner());
    const auto& row = *activityRows[0];
    for (const auto& [key, text] : {std::pair{"activityName", row.nameText}, std::pair{"activityDate", row.dateText},
                                    std::pair{"activityItems", row.actionItemsText},
                                    std::pair{"activityStatus", row.statusText}})
      Text(key, text->GetText());
    Show("activityDuration", row.durationText->Owner());
  }

  // A deliverable of one timed task: its rows, the activity's checklist and the post.
  void Deliverables() {
    auto solo = Client::DbRow::Create<DbProjectDeliverables>(Client::DbStatusMasterKeys::Active);
    solo->SetName("Solo");
    Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(solo));
    auto task = Client::DbRow::Create<DbProjectTasks>(Client::DbStatusMasterKeys::Active);
    task->SetName("Only");
    Client::ServiceTesting::Wait(solo->ProjectTasksList()->Add(task));
    task->ActionItemsList()->Add(ActionItem(0, "Finish", false));
    deliverables.push_back(solo);
    (void)StartActivity(task, 3);
    Flush();
    SignInOnTaskScreen(owner);
    if (!Await(projects->UpdateCurrentActivity())) throw std::runtime_error("no current activity");

    const auto appProject = HeldProject();
    const auto deliverableRows = UI::LW::BuildDeliverableList(Band("deliverables", 0.5F, 0.88F));
    Await(deliverableRows->Initialize(appProject, nullptr, nullptr));
    Idle();
    const auto appSolo = LiveRows(deliverableRows).back()->Item();
    const auto taskRows = UI::LW::BuildDeliverableTaskList(Band("tasks", 0.36F, 0.48F));
    Await(taskRows->Initialize(appSolo, nullptr, nullptr));
    Idle();
    const auto appTask = LiveRows(taskRows).front()->Item();
    const auto activity = Await(appTask->ProjectActivityList()->TypedGetActive()).at(0);
    const auto checklist = UI::LW::BuildActivityActionItemList(Band("checklist", 0.2F, 0.34F));
    checklist->SetActivity(activity);
    Await(checklist->Initialize(appTask, nullptr, nullptr));
    Idle();
    Show("tick", LiveRows(checklist).at(0)->checkbox->Owner());
    Show("timedTask", LiveRows(taskRows).at(0)->GetComponent<Platform::Button>()->TargetGraphic()->Owner());

    // The post completes task and deliverable (the cascade runs on its own time); the lists are
    // then built again from the rows, as their screen does when it shows again.
    auto post = Band("steps", 0, 0)->AddComponent<PostStep>();
    post->post = [this, activity] { return projects->PostActivity(activity); };
    post->client = database->Client();
    post->task = appTask;
    post->deliverable = appSolo;
    post->project = appProject;
    post->deliverableRows = deliverableRows;
    post->taskRows = taskRows;
    OwnButton("post", "Post", 0.05F, 0.15F)->OnClick().AddListener(post, &PostStep::Begin);
  }

  // The owner's task tree: Plan 1 (completed) and Plan 2 of "Plan", Build 1 (completed) of
  // "Build", all in "Harbour".
  void MyTasks() {
    const auto plan = WriterTasks(0);
    const auto build = WriterTasks(1);
    plan[0]->SetStatus(S::Completed);
    build[0]->SetStatus(S::Completed);
    AssignWriter(owner, plan[0], 0);
    AssignWriter(owner, plan[1], 0);
    AssignWriter(owner, build[0], 1);
    Flush();
    SignInOnTaskScreen(owner);
    const auto tree = UI::LW::BuildMyTasksTree(Band("tree", 0.1F, 0.88F));
    Await(tree->Initialize(Await(members->GetRole(owner.role->MemberRoleID())), nullptr, nullptr));
    Idle();
    Show("showCompleted", tree->showCompletedToggle->Owner());
  }

  // Two project forms for the stranger: "Harbour" (everyone View) below, "Anchor" (everyone
  // View and Edit) above, each with the rights the stranger's role has on it.
  void ProjectForm() {
    UI::RegisterFieldTemplates();
    project->SetMission("Build boats");
    project->SetReason(9);  // Business
    auto anchor = DbProjectMaster::Create(writer, S::Active);
    anchor->SetMemberRoleID(owner.role->MemberRoleID());
    anchor->SetName("Anchor");
    anchor->SetMission("Moor boats");
    anchor->SetReason(9);
    Client::PermissionUtils::SetPermissions(*anchor, *editable);
    Client::ServiceTesting::Wait(writer.Insert(anchor));
    Flush();
    Await(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
    // On the project screen, whose catalogue holds the form's field rows.
    SignInAs(stranger);
    Await(app()->LoadScreen(ScreenName::LWProject));
    Settle();
    const auto form = [this](const std::string& band, float bottom, float top, std::int64_t rowID) {
      auto row = Await(database->Client()->GetRow<DbProjectMaster>(rowID, false));
      auto built = UI::LW::BuildProjectDataForm(Band(band, bottom, top), {0, 0}, {1, 1});
      built->Initialize(row);
      built->UpdateFieldsFromData();
      std::vector<std::shared_ptr<UI::IPermissionedUI>> shown{built};
      Await(Extensions::SetUIPermissions(row, std::move(shown)));
      heldRows_.push_back(row);
      return built;
    };
    const auto edit = form("edit", 0.51F, 0.88F, anchor->RowID());
    const auto view = form("view", 0.05F, 0.49F, project->RowID());
    subscriptions_.push_back(
        view->nameField->OnChangedPostVal().Subscribe([](const std::string& text) { Say("VIEW TEXT " + text); }));
    subscriptions_.push_back(
        view->reasonDropdown->OnValueChanged().Subscribe([](int value) { Say("VIEW REASON " + std::to_string(value)); }));
    Show("editName", edit->nameField->Owner());
    Show("editReason", edit->reasonDropdown->Owner());
    Show("viewName", view->nameField->Owner());
    Show("viewReason", view->reasonDropdown->Owner());
  }

 private:
  std::shared_ptr<Platform::GameObject> page_;
  std::vector<std::shared_ptr<Client::DbRow>> heldRows_;  // rows the scene's widgets show
  std::vector<Platform::Subscription> subscriptions_;
  std::map<std::string, std::shared_ptr<Platform::GameObject>> shown_;
  std::vector<std::pair<std::string, std::string>> texts_;
};

std::map<std::string, SceneBuilder>& Scenes() {
  static std::map<std::string, SceneBuilder> scenes{{"taskLists", &Scene::TaskLists}, {"deliverables", &Scene::Deliverables}, {"myTasks", &Scene::MyTasks}, {"projectForm", &Scene::ProjectForm}};
  return scenes;
}

TEST_F(Scene, Serves) { Serve(); }

}  // namespace
}  // namespace Kelvora::App::Testing

int main(int argc, char** argv) {
  using Kelvora::App::Testing::Scenes;
  const auto found = argc == 2 ? Scenes().find(argv[1]) : Scenes().end();
  if (found == Scenes().end()) {
    std::cerr << "usage: ProjectWorldScene NAME; the scenes:";
    for (const auto& [name, build] : Scenes()) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
  }
  Kelvora::App::Testing::SceneName() = found->first;
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(filter, "Scene.Serves");
  return RUN_ALL_TESTS();
}

// WorkRowsTest: the project world (ProjectWorldTest) with what the deliverable and action-item
// lists need on top: member cards that the member search can join (a default photo row and the
// member roles' permission set), the catalogue rows of the action-item fields on the task
// screen and of the project form on the project screen, and helpers to read the rows and wait for both clients' writes.
//
//   class Rows : public WorkRowsTest {};
//   TEST_F(Rows, ...) {
//     SignInOnTaskScreen(owner);                      // the task screen shows: its fields resolve
//     auto list = UI::LW::BuildDeliverableList(Canvas());
//     Run(list->Initialize(AppProject(), nullptr, nullptr));
//     EXPECT_THAT(Texts(list, &DeliverableItemScript::nameText), ElementsAre("1. Plan", ...));
//   }
//
// Thread rule: the test's (main) thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Platform/Engine/Time.h"
#include "tests/Integration/AppProjectWidgets/ProjectWorldTest.h"

namespace Kelvora::App::Testing {

class WorkRowsTest : public ProjectWorldTest {
 protected:
  WorkRowsTest() {
    SeedMemberCards();
    ScreenField(ScreenName::LWTask, "Action Item");
    ScreenField(ScreenName::LWTask, "New Action Item");
    for (const char* name : {"Project Name", "Short Desc", "Mission", "Project Values"})
      ScreenField(ScreenName::LWProject, name);
    Run(database->UpdateCaches());
    Flush();
  }

  // Signs the role in and opens the task screen, on whose canvas the lists are built.
  void SignInOnTaskScreen(const Member& who) {
    SignInAs(who);
    Run(app()->LoadScreen(ScreenName::LWTask));
    Settle();
  }
  // The list's live rows, in the order they stand in their container.
  template <typename TRow>
  static std::vector<std::shared_ptr<TRow>> LiveRows(const std::shared_ptr<TRow>& list) {
    std::vector<std::shared_ptr<TRow>> live;
    for (const auto& child : list->rowParent->Children()) {
      if (child == list->Owner() || child->IsDestroyRequested()) continue;
      if (auto row = child->template GetComponent<TRow>()) live.push_back(row);
    }
    return live;
  }
  // One text of every live row, in container order.
  template <typename TRow, typename TOwner>
  static std::vector<std::string> Texts(const std::shared_ptr<TRow>& list, std::shared_ptr<UI::KVText> TOwner::*text) {
    std::vector<std::string> texts;
    for (const auto& row : LiveRows(list)) texts.push_back(((*row).*text)->GetText());
    return texts;
  }
  // The writer's deliverable `index` and its tasks in position order.
  std::vector<std::shared_ptr<DbProjectTasks>> WriterTasks(std::size_t index) {
    return Client::ServiceTesting::Wait(deliverables[index]->ProjectTasksList()->TypedGetActive());
  }
  // The app client's project, held for the test as the project screen holds it while its lists
  // show: its children reach it through weak links.
  std::shared_ptr<DbProjectMaster> HeldProject() {
    if (!heldProject_) heldProject_ = AppProject();
    return heldProject_;
  }
  // The app client's live rows of the writer's deliverable and task.
  std::shared_ptr<DbProjectDeliverables> AppDeliverable(const std::shared_ptr<DbProjectDeliverables>& of) {
    for (const auto& d : Run(HeldProject()->ProjectDeliverablesList()->TypedGetActive()))
      if (d->RowID() == of->RowID()) return d;
    ADD_FAILURE() << "no deliverable " << of->RowID();
    return nullptr;
  }
  std::shared_ptr<DbProjectTasks> AppTask(const std::shared_ptr<DbProjectTasks>& of) {
    for (const auto& d : Run(HeldProject()->ProjectDeliverablesList()->TypedGetActive()))
      for (const auto& t : Run(d->ProjectTasksList()->TypedGetActive()))
        if (t->RowID() == of->RowID()) return t;
    ADD_FAILURE() << "no task " << of->RowID();
    return nullptr;
  }
  // The owner's activity on the writer's task of deliverable `deliverable`, running for an hour,
  // with the owner's member task timing it.
  std::shared_ptr<Client::Tables::DbProjectActivity> StartActivity(const std::shared_ptr<DbProjectTasks>& task,
                                                                   std::size_t deliverable) {
    auto activity = Client::DbRow::Create<Client::Tables::DbProjectActivity>(S::InProgress);
    activity->SetMemberRoleID(owner.role->MemberRoleID());
    activity->SetStartTime(Platform::Time::UtcNow() - Platform::TimeSpan(1, 0, 0));
    Client::ServiceTesting::Wait(task->ProjectActivityList()->Add(activity));
    task->SetStatus(S::InProgress);
    auto timing = Client::DbRow::Create<Client::Tables::DbMemberTasks>(S::Active);
    timing->SetProjectID(project->RowID());
    timing->SetDeliverableID(deliverables.at(deliverable)->RowID());
    timing->SetTaskID(task->RowID());
    timing->SetCurrentActivityID(activity->RowID());
    timing->ActivityIDList()->Add(activity->RowID());
    Client::ServiceTesting::Wait(owner.role->MemberTasksList()->Add(timing));
    return activity;
  }
  // A second device's reading of a row.
  template <typename T>
  std::shared_ptr<T> Read(std::int64_t rowID) {
    return Client::ServiceTesting::Wait(reader.GetRow<T>(rowID, false));
  }

  Client::KelvoraClient reader{BaseUrl()};

 private:
  std::shared_ptr<DbProjectMaster> heldProject_;
};

}  // namespace Kelvora::App::Testing

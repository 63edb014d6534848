// The completion cascade against the test service: a project with a deliverable and two tasks
// inserted, action items added, done, undone and removed on the live rows; the counters that
// another client reads back equal a recount of the items it reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/ThreadPool.h"
#include "tests/Integration/ServiceTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using namespace std::chrono_literals;
using namespace ServiceTesting;

// Waits until the pool is idle in three samples in a row, 5 ms apart, and a busy sample starts the
// count again: idle, idle, busy, idle, idle, idle takes six. Only then are the client's requests
// awaited, since work still on the pool could send more.
void Settle(KelvoraClient& client) {
  for (int idle = 0; idle < 3;) {
    std::this_thread::sleep_for(5ms);
    idle = Platform::ThreadPool::Instance().IsIdle() ? idle + 1 : 0;
  }
  EXPECT_TRUE(Wait(client.WaitUntilFinished()).empty());
}

// Adds nothing to the base fixture but a suite name. The service is registered in
// ProjectsServiceTests.cpp, which is part of the same program.
class CompletionService : public ServiceTest {};

TEST_F(CompletionService, CountersOnTheServiceEqualARecountOfTheItems) {
  KelvoraClient client(BaseUrl());
  auto project = DbProjectMaster::Create(client, DbStatusMasterKeys::Active);
  project->SetMemberRoleID(420100);
  project->SetPermissionsID(5);
  project->SphereList()->Add(12);
  // The project is inserted first, so the deliverable and tasks below are added to live rows
  // rather than travelling with it.
  Wait(client.Insert(project));
  auto deliverable = DbProjectDeliverables::Create(client, DbStatusMasterKeys::Active);
  Wait(project->ProjectDeliverablesList()->Add(deliverable));
  auto a = DbProjectTasks::Create(client, DbStatusMasterKeys::Active);
  auto b = DbProjectTasks::Create(client, DbStatusMasterKeys::Active);
  Wait(deliverable->ProjectTasksList()->Add(a));
  Wait(deliverable->ProjectTasksList()->Add(b));

  // The quotes and dollar signs have to survive being stored and parsed, or the recount would not
  // find these items.
  for (const char* name : {"Dig", "Plant \"roses\"", "Water $1$"}) a->AddActionItem(name);
  b->AddActionItem("Buy tools");
  // The result of SetDone is put back through Set, so the change passes through the list, which is
  // what the counters have to follow.
  const auto done = [](const std::shared_ptr<DbProjectTasks>& task, int index, bool value) {
    task->ActionItemsList()->Set(index, task->ActionItemsList()->Get(index).SetDone(value));
  };
  // Four items start open. Three are marked done (3 of 4), one is undone (2 of 4), and removing an
  // open one leaves 2 of 3. Task A has an open item at each step, so it never completes.
  done(a, 0, true);
  done(a, 1, true);
  done(b, 0, true);
  done(a, 0, false);
  a->ActionItemsList()->RemoveAt(2);  // the open "Water" item
  Settle(client);

  KelvoraClient reader(BaseUrl());
  auto readProject = Wait(reader.GetRow<DbProjectMaster>(project->RowID()));
  auto readDeliverable = Wait(reader.GetRow<DbProjectDeliverables>(deliverable->RowID()));
  auto tasks = Wait(
      reader.SearchRows<DbProjectTasks>(WhereQuery::From(DbProjectTasks::GetParentCondition(deliverable->RowID()))));
  ASSERT_EQ(tasks.size(), 2u);
  // The recount uses the items alone, so it is independent of the stored counters it is compared
  // with.
  std::int32_t total = 0;
  std::int32_t doneCount = 0;
  for (const auto& task : tasks) {
    for (const auto& item : task->ActionItemsList()->Snapshot()) {
      ++total;
      doneCount += item.Done() ? 1 : 0;
    }
  }
  // The fixed totals keep the comparisons below from passing when items and counters are wrong in
  // the same way.
  EXPECT_EQ(total, 3);
  EXPECT_EQ(doneCount, 2);
  EXPECT_EQ(readDeliverable->ActionItemTotalQty(), total);
  EXPECT_EQ(readDeliverable->ActionItemDoneQty(), doneCount);
  EXPECT_EQ(readProject->ActionItemTotalQty(), total);
  EXPECT_EQ(readProject->ActionItemDoneQty(), doneCount);
  EXPECT_EQ(readDeliverable->Status(), DbStatusMasterKeys::Active);
  // B's only item is done: B completed, with its delivery date.
  for (const auto& task : tasks) {
    // The search promises no order here, so B is picked by key.
    if (task->RowID() != b->RowID()) continue;
    EXPECT_EQ(task->Status(), DbStatusMasterKeys::Completed);
    EXPECT_TRUE(task->DateDelivered().has_value());
  }
}

}  // namespace
}  // namespace Kelvora::Client::Tables

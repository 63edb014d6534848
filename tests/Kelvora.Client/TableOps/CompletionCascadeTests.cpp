// The completion cascade over one fixture: a project, a deliverable, tasks A and B and their
// action items, all live on a client whose transport answers every column update.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/ThreadPool.h"
#include "Platform/Async/UnhandledFailures.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"
#include "tests/Kelvora.Client/TableOps/TableOpsTestSupport.h"

namespace Kelvora::Client::TableOpsTests {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using Tables::ActionItem;
using Tables::DbProjectDeliverables;
using Tables::DbProjectMaster;
using Tables::DbProjectTasks;
using S = DbStatusMasterKeys;

json Items(const std::vector<bool>& done) {
  json items = json::array();
  for (std::size_t i = 0; i < done.size(); ++i) {
    items.push_back(ActionItem(static_cast<std::int32_t>(i), "item " + std::to_string(i), done[i]).ToJsonText());
  }
  return items;
}

std::int32_t CountDone(const std::vector<ActionItem>& items) {
  std::int32_t n = 0;
  for (const auto& item : items) n += item.Done() ? 1 : 0;
  return n;
}

// Waits until `attached` is set and the thread `tid` then sleeps (waiting for a lock).
void WaitUntilBlocked(const std::atomic<pid_t>& tid, const std::atomic<bool>& attached) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    if (attached && tid != 0) {
      std::ifstream stat("/proc/self/task/" + std::to_string(tid.load()) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const auto close = text.rfind(')');
      if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S') return;
    }
    std::this_thread::yield();
  }
}

// Waits until the cascade's released steps and the client's updates have ended.
void Settle(KelvoraClient& client) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  int idleRounds = 0;
  while (idleRounds < 3 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(2ms);
    idleRounds = Platform::ThreadPool::Instance().IsIdle() ? idleRounds + 1 : 0;
  }
  (void)Platform::SyncWait(client.WaitUntilFinished());
}

struct Setup {
  std::vector<bool> a;  // task A's items, done or not
  std::vector<bool> b;
  S taskA = S::Active;
  S taskB = S::Active;
  S deliverable = S::Active;
  bool attached = true;  // the deliverable knows its project row
};

// Project 500, deliverable 600, tasks 700 (A) and 701 (B); the counters start at 0 and the tasks
// bring their items in as they join the deliverable, so the counters agree with the items.
class CascadeFixture {
 public:
  explicit CascadeFixture(const Setup& s) {
    // Column updates succeed; list loads and set reads of the status cascade find nothing.
    fake->SetResponder([](const HttpRequest& r) -> std::optional<HttpResponse> {
      if (r.Method == "PATCH") return HttpResponse{204, ""};
      return HttpResponse{200, "[]"};
    });
    project = FromJson<DbProjectMaster>({{"rowID", 500}, {"permissionsID", 1}, {"status", 1}});
    project->CreateDbLists(client);
    deliverable = FromJson<DbProjectDeliverables>({{"rowID", 600}, {"parentID", 500}, {"status", 1}});
    deliverable->CreateDbLists(client);
    if (s.attached) {
      (void)Platform::SyncWait(project->ProjectDeliverablesList()->Add(deliverable));
      project->ProjectDeliverablesList()->Register(true);  // attaches the deliverable
    }
    a = Task(700, s.taskA, s.a);
    b = Task(701, s.taskB, s.b);
    // After the tasks: an added open task would reopen a completed deliverable.
    deliverable->SetStatus(s.deliverable);
    deliverable->ProjectTasksList()->Register(true);  // sets the tasks up: the cascade hooks them
    client.Register(project);
    client.Register(deliverable);
    client.Register(a);
    client.Register(b);
  }

  std::shared_ptr<DbProjectTasks> Task(std::int64_t key, S status, const std::vector<bool>& items) {
    auto task = FromJson<DbProjectTasks>(
        {{"rowID", key}, {"parentID", 600}, {"status", static_cast<int>(status)}, {"actionItemsList", Items(items)}});
    task->CreateDbLists(client);
    (void)Platform::SyncWait(deliverable->ProjectTasksList()->Add(task));
    return task;
  }

  std::shared_ptr<Testing::FakeTransport> fake = std::make_shared<Testing::FakeTransport>();
  KelvoraClient client{fake};
  std::shared_ptr<DbProjectMaster> project;
  std::shared_ptr<DbProjectDeliverables> deliverable;
  std::shared_ptr<DbProjectTasks> a;
  std::shared_ptr<DbProjectTasks> b;
};

struct Expect {
  std::int32_t total;
  std::int32_t done;
  S taskA;
  S deliverable;
  bool taskDelivered;         // A's DateDelivered is set
  bool deliverableDelivered;  // the deliverable's DateDelivered is set
};

struct Case {
  const char* name;
  Setup setup;
  std::function<void(CascadeFixture&)> act;
  Expect expect;
  bool projectCounts = true;  // the project's counters follow the deliverable's
};

void SetDone(const std::shared_ptr<DbProjectTasks>& task, std::int32_t index, bool done) {
  task->ActionItemsList()->Set(index, task->ActionItemsList()->Get(index).SetDone(done));
}

TEST(CompletionCascade, EdgeCasesOverOneFixture) {
  const std::vector<Case> cases = {
      {"the last open item set done completes the task, then the deliverable",
       {{false}, {true}},
       [](CascadeFixture& f) { SetDone(f.a, 0, true); },
       {2, 2, S::Completed, S::Completed, true, true}},
      {"removing the only open item of an open task completes it",
       {{true, false}, {true}},
       [](CascadeFixture& f) { f.a->ActionItemsList()->RemoveAt(1); },
       {2, 2, S::Completed, S::Completed, true, true}},
      {"removing a done item starts no completion check",
       {{true, false}, {}},
       [](CascadeFixture& f) { f.a->ActionItemsList()->RemoveAt(0); },
       {1, 0, S::Active, S::Active, false, false}},
      {"a done item added to a completed task keeps it completed",
       {{true}, {true}, S::Completed, S::Active, S::Completed},
       [](CascadeFixture& f) { f.a->ActionItemsList()->Add(ActionItem(1, "more", true)); },
       {3, 3, S::Completed, S::Completed, false, false}},
      {"an open item added to an open task reopens its completed deliverable",
       {{true}, {true}, S::Active, S::Completed, S::Completed},
       [](CascadeFixture& f) { f.a->ActionItemsList()->Add(ActionItem(1, "more", false)); },
       {3, 2, S::Active, S::Active, false, false}},
      {"AddActionItem on a completed task reopens it and its deliverable",
       {{true}, {true}, S::Completed, S::Active, S::Completed},
       [](CascadeFixture& f) {
         f.a->SetDateDelivered(Platform::DateTime::Now());
         f.deliverable->SetDateDelivered(Platform::DateTime::Now());
         f.a->AddActionItem("more");
       },
       {3, 2, S::Active, S::Active, false, false}},
      {"a pending deliverable is never completed",
       {{false}, {true}, S::Active, S::Active, S::Pending},
       [](CascadeFixture& f) { SetDone(f.a, 0, true); },
       {2, 2, S::Completed, S::Pending, true, false}},
      {"a pending task stays pending, its deliverable still completes",
       {{false}, {true}, S::Pending},
       [](CascadeFixture& f) { SetDone(f.a, 0, true); },
       {2, 2, S::Pending, S::Completed, false, true}},
      {"an item set back to open reopens the completed task and deliverable",
       {{true}, {true}, S::Completed, S::Active, S::Completed},
       [](CascadeFixture& f) { SetDone(f.a, 0, false); },
       {2, 1, S::Active, S::Active, false, false}},
      {"replacing three done items by three open ones recounts and reopens",
       {{true, true, true}, {true}, S::Completed, S::Active, S::Completed},
       [](CascadeFixture& f) {
         f.a->ActionItemsList()->SetItems(
             {ActionItem(0, "x", false), ActionItem(1, "y", false), ActionItem(2, "z", false)});
       },
       {4, 1, S::Active, S::Active, false, false}},
      {"replacing the list by a shorter all-done one recounts and completes",
       {{false, false}, {true}},
       [](CascadeFixture& f) { f.a->ActionItemsList()->SetItems({ActionItem(0, "x", true)}); },
       {2, 2, S::Completed, S::Completed, true, true}},
      {"deactivating a task changes no counter",
       {{true, false}, {true}},
       [](CascadeFixture& f) { f.a->SetStatus(S::Inactive); },
       {3, 2, S::Inactive, S::Active, false, false}},
      {"renaming an item changes nothing",
       {{false}, {true}},
       [](CascadeFixture& f) { f.a->ActionItemsList()->Set(0, f.a->ActionItemsList()->Get(0).SetName("new")); },
       {2, 1, S::Active, S::Active, false, false}},
      {"a deliverable without its project row counts for itself only",
       {{false}, {true}, S::Active, S::Active, S::Active, false},
       [](CascadeFixture& f) { f.a->AddActionItem("more"); },
       {3, 1, S::Active, S::Active, false, false},
       false},
  };

  std::vector<std::exception_ptr> failures;
  std::mutex failuresLock;
  auto sink = Platform::UnhandledFailures::Subscribe([&](std::exception_ptr e) {
    std::lock_guard hold(failuresLock);
    failures.push_back(e);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CascadeFixture f(c.setup);
    const auto projectTotal = f.project->ActionItemTotalQty();
    const auto projectDone = f.project->ActionItemDoneQty();
    c.act(f);
    Settle(f.client);
    EXPECT_EQ(f.deliverable->ActionItemTotalQty(), c.expect.total);
    EXPECT_EQ(f.deliverable->ActionItemDoneQty(), c.expect.done);
    if (c.projectCounts) {
      EXPECT_EQ(f.project->ActionItemTotalQty(), c.expect.total);
      EXPECT_EQ(f.project->ActionItemDoneQty(), c.expect.done);
    } else {
      EXPECT_EQ(f.project->ActionItemTotalQty(), projectTotal);
      EXPECT_EQ(f.project->ActionItemDoneQty(), projectDone);
    }
    EXPECT_EQ(f.a->Status(), c.expect.taskA);
    EXPECT_EQ(f.deliverable->Status(), c.expect.deliverable);
    EXPECT_EQ(f.a->DateDelivered().has_value(), c.expect.taskDelivered);
    EXPECT_EQ(f.deliverable->DateDelivered().has_value(), c.expect.deliverableDelivered);
  }
  std::lock_guard hold(failuresLock);
  EXPECT_TRUE(failures.empty());
}

// The counter changes of the deliverable and the project, in the order they were made; each is
// one PATCH, started before its setter returned.
TEST(CompletionCascade, CounterUpdatesGoOutInOrderWithTheirValues) {
  CascadeFixture f({{false}, {true}});
  std::mutex lock;
  std::vector<std::string> changes;
  const auto record = [&](DbRow& row, const ColumnInfo& column, const ColumnValue&, const ColumnValue& value) {
    if (column.Name().rfind("actionItem", 0) != 0) return;
    std::lock_guard hold(lock);
    changes.push_back(std::string(row.TableAbbr()) + "." + column.Name() + "=" +
                      std::to_string(value.Get<std::int32_t>()));
  };
  auto s1 = f.deliverable->OnChanged().Subscribe(record);
  auto s2 = f.project->OnChanged().Subscribe(record);

  f.a->AddActionItem("second");         // total 3
  SetDone(f.a, 0, true);                // done 2
  f.a->ActionItemsList()->RemoveAt(1);  // the open one: total 2, then both complete
  Settle(f.client);

  EXPECT_EQ(changes, (std::vector<std::string>{"pd.actionItemTotalQty=3", "pm5.actionItemTotalQty=3",
                                               "pd.actionItemDoneQty=2", "pm5.actionItemDoneQty=2",
                                               "pd.actionItemTotalQty=2", "pm5.actionItemTotalQty=2"}));
  // Each counter PATCH carries the counter's literal (and the row's new lastUpdated).
  std::vector<std::string> pd;
  std::vector<std::string> pm5;
  for (const auto& r : f.fake->Requests()) {
    const auto body = json::parse(r.Body);
    for (const char* counter : {"actionItemTotalQty", "actionItemDoneQty"}) {
      if (!body.contains(counter)) continue;
      (r.Path == "database/pd/600" ? pd : pm5).push_back(std::string(counter) + "=" + body[counter].get<std::string>());
    }
  }
  const std::vector<std::string> expected = {"actionItemTotalQty=3", "actionItemDoneQty=2", "actionItemTotalQty=2"};
  EXPECT_EQ(pd, expected);
  EXPECT_EQ(pm5, expected);
  EXPECT_EQ(f.a->Status(), S::Completed);
  EXPECT_EQ(f.deliverable->Status(), S::Completed);
}

TEST(CompletionCascade, ATaskAddedToACompletedDeliverableReopensItOnlyWhenNotCompleted) {
  KelvoraClient client(std::make_shared<Testing::FakeTransport>());
  for (const S taskStatus : {S::Active, S::Completed}) {
    SCOPED_TRACE(static_cast<int>(taskStatus));
    auto deliverable = DbProjectDeliverables::Create(client, S::Completed);
    deliverable->SetDateDelivered(Platform::DateTime::Now());
    auto task = DbProjectTasks::Create(client, taskStatus);
    (void)Platform::SyncWait(deliverable->ProjectTasksList()->Add(task));
    Settle(client);
    const bool reopened = taskStatus != S::Completed;
    EXPECT_EQ(deliverable->Status(), reopened ? S::Active : S::Completed);
    EXPECT_EQ(deliverable->DateDelivered().has_value(), !reopened);
  }
}

// The action items over a deliverable's tasks, counted afresh.
std::pair<std::int32_t, std::int32_t> Recount(const DbProjectDeliverables& deliverable) {
  std::int32_t total = 0;
  std::int32_t done = 0;
  const auto& tasks = deliverable.ProjectTasksList();
  for (std::int32_t i = 0; i < tasks->Count(); ++i) {
    const auto items = tasks->ElementAt(i)->ActionItemsList()->Snapshot();
    total += static_cast<std::int32_t>(items.size());
    done += CountDone(items);
  }
  return {total, done};
}

// A task that joins a deliverable brings the items it holds into the deliverable's and the
// project's counters, and takes them out again when it leaves the list (its insert failed):
// the counters stay equal to a recount.
TEST(CompletionCascade, ATaskJoiningOrLeavingADeliverableMovesTheCountersByItsItems) {
  auto fake = std::make_shared<Testing::FakeTransport>();
  std::atomic<int> taskInserts{0};
  fake->SetResponder([&](const HttpRequest& r) -> std::optional<HttpResponse> {
    if (r.Method == "PATCH") return HttpResponse{204, ""};
    if (r.Path == "database/pd") return HttpResponse{200, "600"};
    if (r.Path == "database/pt") {
      return taskInserts++ == 0 ? HttpResponse{500, "refused"} : HttpResponse{200, "701"};
    }
    if (r.Path == "search/count") return HttpResponse{200, "0"};
    return HttpResponse{200, "[]"};
  });
  KelvoraClient client(fake);
  auto project = FromJson<DbProjectMaster>({{"rowID", 500}, {"permissionsID", 1}, {"status", 1}});
  project->CreateDbLists(client);
  auto deliverable = DbProjectDeliverables::Create(client, S::Active);
  (void)Platform::SyncWait(project->ProjectDeliverablesList()->Add(deliverable));
  project->ProjectDeliverablesList()->Register(true);  // attaches the deliverable
  const auto expectCounters = [&](std::int32_t total, std::int32_t done) {
    EXPECT_EQ(Recount(*deliverable), std::make_pair(total, done));
    EXPECT_EQ(deliverable->ActionItemTotalQty(), total);
    EXPECT_EQ(deliverable->ActionItemDoneQty(), done);
    EXPECT_EQ(project->ActionItemTotalQty(), total);
    EXPECT_EQ(project->ActionItemDoneQty(), done);
  };
  const auto newTask = [&](const std::vector<bool>& done) {
    auto task = DbProjectTasks::Create(client, S::Active);
    for (std::size_t i = 0; i < done.size(); ++i) {
      task->ActionItemsList()->Add(ActionItem(static_cast<std::int32_t>(i), "item", done[i]));
    }
    return task;
  };

  // Before the deliverable is on the service.
  (void)Platform::SyncWait(deliverable->ProjectTasksList()->Add(newTask({true, false})));
  expectCounters(2, 1);
  // Its insert succeeds, the task's is refused: the task leaves and takes its items along.
  EXPECT_THROW(Platform::SyncWait(client.Insert(deliverable)), HttpRequestException);
  Settle(client);
  EXPECT_EQ(deliverable->ProjectTasksList()->Count(), 0);
  expectCounters(0, 0);
  // A task added to the live deliverable.
  (void)Platform::SyncWait(deliverable->ProjectTasksList()->Add(newTask({true, true, false})));
  Settle(client);
  expectCounters(3, 2);
}

// A completion check reads the task's items under the counter lock: an item added while the
// check waits for that lock keeps the task open. The deliverable meets its project only while
// its done counter moves, so that the check alone waits for the project's lock held here.
TEST(CompletionCascadeConcurrency, AnItemAddedWhileTheCheckWaitsForTheLockKeepsTheTaskOpen) {
  CascadeFixture f({{false}, {true}, S::Active, S::Active, S::Active, false});
  std::atomic<bool> attached{false};
  auto attach = f.deliverable->OnChanged().Subscribe([&](DbRow&, const ColumnInfo& column, const auto&, const auto&) {
    if (column.Name() != "actionItemDoneQty" || attached.exchange(true)) return;
    f.deliverable->SetDbParent(f.project);
  });
  std::atomic<pid_t> checker{0};
  std::thread completing;
  {
    auto hold = f.project->LockActionItemCounters();
    completing = std::thread([&] {
      checker = static_cast<pid_t>(::syscall(SYS_gettid));
      SetDone(f.a, 0, true);
    });
    WaitUntilBlocked(checker, attached);
    f.a->AddActionItem("late");
  }
  completing.join();
  Settle(f.client);
  EXPECT_EQ(f.a->ActionItemsList()->Count(), 2);
  EXPECT_EQ(f.a->Status(), S::Active) << "completed with an open item";
  EXPECT_FALSE(f.a->DateDelivered().has_value());
}

TEST(CompletionCascade, AFailedStatusChangeIsReportedNotLost) {
  CascadeFixture f({{false}, {true}});
  std::atomic<int> reported{0};
  auto sink = Platform::UnhandledFailures::Subscribe([&](std::exception_ptr) { ++reported; });
  // The status cascade after the completed task cannot read the task's permission set.
  f.a->SetPermissionsID(9);
  f.fake->SetResponder([](const HttpRequest& r) -> std::optional<HttpResponse> {
    return HttpResponse{r.Method == "PATCH" ? 204 : 500, ""};
  });
  SetDone(f.a, 0, true);
  Settle(f.client);
  EXPECT_EQ(reported.load(), 1);
  EXPECT_EQ(f.deliverable->ActionItemDoneQty(), 2) << "counter adjustments made before the failure stay";
  EXPECT_EQ(f.a->Status(), S::Completed) << "the task's own status is set before its set is read";
  EXPECT_EQ(f.deliverable->Status(), S::Active) << "the failed step stops the cascade";
}

// Two threads toggle items of tasks A and B of one deliverable, or both of task A (the same
// elements at once); the shared counters of the deliverable and the project must end equal to
// a recount of the items.
TEST(CompletionCascadeConcurrency, TwoThreadsTogglingItemsLeaveCountersEqualToARecount) {
  for (const bool sameTask : {false, true}) {
    SCOPED_TRACE(sameTask ? "both threads on task A" : "one thread per task");
    CascadeFixture f({{false, true, false}, {true, false}});
    const auto toggle = [](const std::shared_ptr<DbProjectTasks>& task) {
      for (int i = 0; i < 1000; ++i) {
        const auto index = i % task->ActionItemsList()->Count();
        SetDone(task, index, !task->ActionItemsList()->Get(index).Done());
        if (i % 100 == 50) task->AddActionItem("added " + std::to_string(i));
      }
    };
    std::thread one(toggle, f.a);
    std::thread two(toggle, sameTask ? f.a : f.b);
    one.join();
    two.join();
    Settle(f.client);

    const auto itemsA = f.a->ActionItemsList()->Snapshot();
    const auto itemsB = f.b->ActionItemsList()->Snapshot();
    const auto total = static_cast<std::int32_t>(itemsA.size() + itemsB.size());
    const auto done = CountDone(itemsA) + CountDone(itemsB);
    EXPECT_EQ(total, 25);  // 5 to begin with, 10 added on each thread
    EXPECT_EQ(f.deliverable->ActionItemTotalQty(), total);
    EXPECT_EQ(f.deliverable->ActionItemDoneQty(), done);
    EXPECT_EQ(f.project->ActionItemTotalQty(), total);
    EXPECT_EQ(f.project->ActionItemDoneQty(), done);
  }
}

}  // namespace
}  // namespace Kelvora::Client::TableOpsTests

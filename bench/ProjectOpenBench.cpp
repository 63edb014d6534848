// Opening the project screen on a project of 50 deliverables with 20 tasks each, on a throwaway
// test service: from the load until the screen is idle (its counts, cells and permissions shown),
// each run on a project the app has not read yet, against the same exchanges with the service
// (the requests the screen's load sent, recorded) sent again straight through the client's
// transport, all at once, in the same run. Prints the ratio (the aim: at most 1.5) and the
// number of requests.
//
//   ProjectOpenBench
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.Client/CurlTransport.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Format.h"
#include "bench/RatioReporter.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using S = Client::DbStatusMasterKeys;
using Clock = std::chrono::steady_clock;

// Initialised before main, so the registration is done by the time RUN_ALL_TESTS starts. Nothing
// reads the pointer afterwards, hence maybe_unused.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// With 20 tasks in each deliverable a project holds 1,000 tasks, and the three projects 3,000.
// Each is added by its own awaited call, so raising either number lengthens the set-up by the
// product.
constexpr int kDeliverables = 50;
constexpr int kTasksEach = 20;
constexpr int kRuns = 3;  // one project each: every open reads from the service

// A test fixture, because the benchmarks drive the real screen through the service, client and
// driver that ScreenTest holds.
class ProjectOpen : public ScreenTest {
 protected:
  void Bench() {
    const auto owner = NewMember("owner@example.org");
    auto set = Client::DbRow::Create<Client::Tables::DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(Client::PermissionsFlags::View);
    Client::ServiceTesting::Wait(writer.Insert(set));
    std::vector<std::int64_t> projects;
    for (int p = 0; p < kRuns; ++p) {
      auto project = DbProjectMaster::Create(writer, S::Active);
      project->SetMemberRoleID(owner.role->MemberRoleID());
      project->SetName(Platform::Format("Harbour {0}", p));
      // Name, owner and permissions are set before the insert, so the row is first written
      // complete.
      Client::PermissionUtils::SetPermissions(*project, *set);
      Client::ServiceTesting::Wait(writer.Insert(project));
      // Membership is stored from both sides: a member row in the project's list and a project row
      // in the role's list. The second needs the project's RowID, so it comes after the awaited
      // insert.
      auto joined = Client::DbRow::Create<Client::Tables::DbProjectMembers>(S::Active);
      joined->SetMemberRoleID(owner.role->MemberRoleID());
      Client::ServiceTesting::Wait(project->ProjectMembersList()->Add(joined));
      auto link = Client::DbRow::Create<Client::Tables::DbMemberProjects>(S::Active);
      link->SetProjectID(project->RowID());
      Client::ServiceTesting::Wait(owner.role->MemberProjectsList()->Add(link));
      for (int d = 0; d < kDeliverables; ++d) {
        auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
        deliverable->SetName(Platform::Format("Deliverable {0}", d));
        Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(deliverable));
        for (int t = 0; t < kTasksEach; ++t) {
          auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
          task->SetName(Platform::Format("Task {0}.{1}", d, t));
          Client::ServiceTesting::Wait(deliverable->ProjectTasksList()->Add(task));
        }
      }
      projects.push_back(project->RowID());
    }
    (void)Client::ServiceTesting::Wait(writer.WaitUntilFinished());
    SignIn(owner.role);

    // Filled by OpenProject, one request list per open, and replayed by SameExchanges, so
    // OpenProject has to be registered and run first.
    std::vector<std::vector<Client::HttpRequest>> recorded;
    std::size_t next = 0;
    double loadSeconds = 0;
    // The lambdas capture this function's locals by reference, which holds only because the
    // benchmarks also run before it returns.
    benchmark::RegisterBenchmark("OpenProject", [&](benchmark::State& state) {
      for (auto _ : state) {
        // Moves to a project not opened before. With three projects a fourth open would make at()
        // throw, so the iteration count is tied to kRuns.
        const auto id = projects.at(next++);
        // Emptied first, so that the list copied below leaves out the requests of sign-in and
        // earlier opens.
        transport->Clear();
        const auto started = Clock::now();
        const auto project = Run(database->Client()->GetRow<DbProjectMaster>(id, false));
        Run(app()->LoadScreen(ScreenName::LWProject, {Data::Arg(project)}));
        const auto loaded = Clock::now();
        const auto client = database->Client();
        // All three must hold at once: a finished request can still leave the loading popup or
        // queued work behind, and that work can send further requests.
        driver.RunUntil([&] {
          return client->CurrentTasks() == 0 && !AppManager::Popups()->IsLoading() && driver.IsIdle();
        });
        // The time is taken before the settling and copying below, so neither counts towards the
        // open.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        loadSeconds += std::chrono::duration<double>(loaded - started).count();
        Idle();
        recorded.push_back(transport->Requests());
      }
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRuns);
    // The same screen again on the last project, whose rows the app now holds: the screen's own
    // building, without waiting on the service.
    benchmark::RegisterBenchmark("OpenHeldProject", [&](benchmark::State& state) {
      // Fetched outside the loop, so that only loading the screen is timed.
      const auto project = Run(database->Client()->GetRow<DbProjectMaster>(projects.back(), false));
      for (auto _ : state) {
        const auto started = Clock::now();
        Run(app()->LoadScreen(ScreenName::LWProject, {Data::Arg(project)}));
        const auto client = database->Client();
        driver.RunUntil([&] {
          return client->CurrentTasks() == 0 && !AppManager::Popups()->IsLoading() && driver.IsIdle();
        });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        Idle();
      }
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
    benchmark::RegisterBenchmark("SameExchanges", [&](benchmark::State& state) {
      Client::CurlTransport direct(BaseUrl());
      std::size_t run = 0;
      for (auto _ : state) {
        // With three recordings, iterations 0, 1 and 2 replay lists 0, 1 and 2, and a further one
        // would begin again at 0.
        const auto& requests = recorded.at(run++ % recorded.size());
        const auto started = Clock::now();
        // In turn, as the screen needs them: each read names what the next one reads.
        for (const auto& request : requests) (void)Platform::SyncWait(direct.SendAsync(request));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
      }
      state.counters["requests"] = static_cast<double>(recorded.empty() ? 0 : recorded.back().size());
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRuns);

    Bench::RatioReporter reporter([&](const std::map<std::string, double>& seconds) {
      const auto time = [&](const std::string& prefix) {
        // The library appends settings to the registered name, such as "/iterations:3", so names
        // are matched by their start. The slash stops a longer name with the same beginning from
        // matching.
        for (const auto& [name, value] : seconds)
          if (name.rfind(prefix + "/", 0) == 0) return value;
        return 0.0;
      };
      const double measured = time("OpenProject"), baseline = time("SameExchanges"), held = time("OpenHeldProject");
      // Without a baseline time there is nothing to divide by, so no summary is printed.
      if (baseline <= 0) return;
      // Times arrive in seconds: 0.3 measured against 0.2 prints 300.0 ms, 200.0 ms and ratio
      // 1.50.
      std::printf("project screen of %d deliverables x %d tasks: open to idle %.1f ms, the same %zu exchanges "
                  "straight through the transport %.1f ms, ratio %.2f (aim at most 1.5)\n",
                  kDeliverables, kTasksEach, measured * 1000, recorded.empty() ? 0 : recorded.back().size(),
                  baseline * 1000, measured / baseline);
      // loadSeconds is a sum over the opens, so 0.6 over three runs prints 200.0 ms.
      std::printf("of which the scene's load until its handlers ran: %.1f ms; the same screen on rows the app holds: "
                  "%.1f ms\n", loadSeconds / kRuns * 1000, held * 1000);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
};

TEST_F(ProjectOpen, Bench) { Bench(); }

}  // namespace
}  // namespace Kelvora::App::Testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Each library takes its own flags out of argv, so both kinds can be given on one command line.
  benchmark::Initialize(&argc, argv);
  // The benchmarks run inside the test, so the exit code is the test's result.
  const int failed = RUN_ALL_TESTS();
  benchmark::Shutdown();
  return failed;
}

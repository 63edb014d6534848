// The organisation search showing 500 results: the screen's search on a throwaway test service
// finds 500 seeded organisations, and their tiles are made a few per frame, within the frame's
// budget (the loop that makes them yields once a frame's time is spent). Each run opens the
// screen afresh, starts the search and steps frames until the last tile is there, timing every
// frame. Prints the longest frame against the frame budget (the aim: at most 2x), the time from
// the frame that made the first tile to the last tile, and the number of frames that made tiles.
//
//   SearchTilesBench
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App.Screens/LC/LCFindOrgsScreenScript.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr int kResults = 500;
constexpr std::int32_t kBusiness = 21;  // the catalogue's organisation type
using Clock = std::chrono::steady_clock;

class SearchTiles : public ScreenTest {
 protected:
  void Bench() {
    (void)Run(Screens::SeedSystemImages(seeder, photoStore, "kelvora-photos", 999999));
    auto set = Client::DbRow::CreateForReading<Client::Tables::DbPermissionsMaster>();
    set->ReadJson(nlohmann::json{{"everyoneFlags", static_cast<int>(Client::PermissionsFlags::View)}, {"status", 1}});
    set->OnDeserialization();
    auto viewable = set->DeepCopy();
    Client::ServiceTesting::Wait(writer.Insert(viewable));
    for (int i = 0; i < kResults; ++i) {
      auto org = NewMember(Platform::Format("org{0}@example.org", i));
      org.account->SetMembershipType(kBusiness);
      org.role->SetPermissionsID(viewable->RowID());
      const auto name = Platform::Format("Acme {0}", i);
      org.role->SetFirstName(name);
      org.role->SetOrgName(name);
    }
    (void)Client::ServiceTesting::Wait(writer.WaitUntilFinished());
    const auto me = NewMember("mia@example.org");
    me.role->SetFirstName("Mia");
    (void)Client::ServiceTesting::Wait(writer.WaitUntilFinished());
    SignIn(me.role);

    const double budget = driver.FrameSeconds();
    std::vector<double> longest, toLast, frames;
    benchmark::RegisterBenchmark("Tiles/500", [&](benchmark::State& state) {
      for (auto _ : state) {
        Open(ScreenName::LCFindOrgs);
        const auto screen = Platform::SceneManager::FindComponent<Screens::LC::LCFindOrgsScreenScript>();
        screen->searchBox->SetText("Acme");
        Idle();
        auto searching = screen->SearchKelvora();
        // Frames step until the search is done; the ones that made tiles are timed (the frames
        // before them wait for the service's answer).
        std::optional<Clock::time_point> started;
        double worst = 0;
        int stepped = 0;
        while (!searching.IsCompleted()) {
          const auto before = Clock::now();
          const auto made = screen->Icons().size();
          driver.Step();
          if (screen->Icons().size() == made) continue;
          if (!started) started = before;
          worst = std::max(worst, std::chrono::duration<double>(Clock::now() - before).count());
          ++stepped;
        }
        if (!started) started = Clock::now();
        const double total = std::chrono::duration<double>(Clock::now() - *started).count();
        (void)Run(std::move(searching));
        if (screen->Icons().size() != static_cast<std::size_t>(kResults)) {
          state.SkipWithError(Platform::Format("{0} tiles, not {1}", screen->Icons().size(), kResults).c_str());
          return;
        }
        state.SetIterationTime(total);
        longest.push_back(worst);
        toLast.push_back(total);
        frames.push_back(stepped);
      }
      state.counters["frames"] = benchmark::Counter(frames.empty() ? 0 : frames.back());
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    if (longest.empty()) return;
    const auto at = static_cast<std::size_t>(std::max_element(longest.begin(), longest.end()) - longest.begin());
    std::printf(
        "500 tiles: longest frame %.1f ms against the frame budget %.1f ms, ratio %.2f (aim at most 2); "
        "last tile %.0f ms after the first, in %.0f frames (the slowest of %zu runs)\n",
        longest[at] * 1000, budget * 1000, longest[at] / budget, toLast[at] * 1000, frames[at], longest.size());
  }
};

TEST_F(SearchTiles, Bench) { Bench(); }

}  // namespace
}  // namespace Kelvora::App::Testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  benchmark::Initialize(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  benchmark::Shutdown();
  return failed;
}

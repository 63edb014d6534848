// Saving and restoring a row cache of 10,000 field-catalogue rows (a file written, read back and
// every row rebuilt), against nlohmann-json's dump and parse of the same JSON in memory, in one
// run. Prints the time of each and the ratio (save+restore / dump+parse).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.App/Data/RowCacheManager.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Services/Fakes/FakeServices.h"
#include "bench/RatioReporter.h"

namespace {

using Kelvora::App::FileUtils;
using Kelvora::App::Data::RowCache;
using Kelvora::Client::RowType;
using Kelvora::Client::Tables::DbFieldMaster;

// Sizes the cache and is also the count each restore is checked against and the figure printed at
// the end, so changing it here keeps all three in step.
constexpr int kRows = 10'000;

// Each row goes from JSON through the row type's reader. Row IDs start at 1, so i = 0 gives rowID
// 1 and the last row gets 10000, and the numbered texts keep the rows from being identical.
std::shared_ptr<RowCache<DbFieldMaster>> MakeCache() {
  auto cache = RowCache<DbFieldMaster>::Create(true);
  for (int i = 0; i < kRows; ++i) {
    const auto n = std::to_string(i);
    cache->Add(RowType::Of<DbFieldMaster>().Read(
        nlohmann::json{{"rowID", i + 1},
                       {"name", "Field Name " + n},
                       {"featureMasterIDList", {1, 12, 140}},
                       {"tableNameList", {"mrm", "md"}},
                       {"shortDesc", "A short description of field " + n},
                       {"longDesc", "A longer description of the field, shown in its help popup, number " + n + "."},
                       {"isOrgOnly", i % 7 == 0},
                       {"membershipTypeList", {1, 2, 3}},
                       {"helpCode", 1000 + i},
                       {"dataType", "text"},
                       {"minCharacters", 2},
                       {"maxCharacters", 120},
                       {"value1Name", "Title"},
                       {"value1", "Enter the " + n + "th value"},
                       {"value2Name", "Hint"},
                       {"value2", "Hint text"},
                       {"otherValueNameList", {"Template", "MinAlert"}},
                       {"otherValueList", {"{0} of {1}", "Too short"}},
                       {"jsonValue", R"({"Template":"x","MinAlert":"y"})"},
                       {"lastUpdated", "2026-12-20T10:11:12.5"},
                       {"status", 1}}));
  }
  return cache;
}

// Members are built in declaration order: the fake services exist before the cache is made, and
// the tree is parsed from the cache's own entries, so it must stay below the cache.
struct Fixture {
  Platform::FakeServices services;
  std::shared_ptr<RowCache<DbFieldMaster>> cache = MakeCache();
  nlohmann::json tree = nlohmann::json::parse(cache->WriteEntries());
};

// Built on the first call, before that benchmark's timed loop, and then shared. The library may
// call a benchmark function several times while it settles on an iteration count, and the rows are
// not rebuilt for each call.
Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void DumpAndParse(benchmark::State& state) {
  auto& fixture = TheFixture();
  for (auto _ : state) {
    // The text is made anew in every iteration, so the dump is timed along with the parse.
    auto text = fixture.tree.dump();
    benchmark::DoNotOptimize(nlohmann::json::parse(text));
  }
}

void SaveAndRestore(benchmark::State& state) {
  auto& fixture = TheFixture();
  for (auto _ : state) {
    fixture.cache->Save();
    // A fresh, null pointer for each pass, so a count can only come from this pass's read.
    std::shared_ptr<RowCache<DbFieldMaster>> read;
    // Count is asked for only when the read succeeded. Comparing it with kRows also catches a file
    // that reads back with rows missing.
    if (!FileUtils::Deserialize(RowCache<DbFieldMaster>::Filename(), read) || read->Count() != kRows)
      state.SkipWithError("the cache did not read back");
    benchmark::DoNotOptimize(read);
    // Inside the timed loop, so its cost is part of the save and restore figure.
    Kelvora::App::Data::RowCacheManager::Reset();
  }
}

// Real time includes waiting on the file, which CPU time would leave out, and it is the time the
// ratio is taken from. The millisecond unit affects only the console table, as the reporter
// converts to seconds.
BENCHMARK(DumpAndParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveAndRestore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The two names must match the registered functions, without the "/real_time" suffix. If a
  // filter leaves either one out, no ratio is printed. Times of 0.040 and 0.060 seconds print
  // 1.50.
  return Bench::RunWithRatio(argc, argv, "DumpAndParse", "SaveAndRestore", [](double baseline, double measured) {
    std::printf("save+restore / dump+parse: %.2f (%d rows)\n", measured / baseline, kRows);
  });
}

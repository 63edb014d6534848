// A later start of the database manager over 10,000 cached field rows with nothing changed on
// the service (its start-up loads: files read, rows made live, one search per table answered
// empty, the screen and field maps built), against reading the same cache files alone, in one
// run. The service's answers come from an in-process transport, so the figure is the app's own
// work. Prints the time of each and the ratio (start / files).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.App/Data/RowCacheManager.h"
#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Services/Fakes/FakeServices.h"
#include "bench/RatioReporter.h"

namespace {

using Kelvora::App::AppManager;
using Kelvora::App::FileUtils;
using Kelvora::App::Data::RowCache;
using Kelvora::App::Data::RowCacheManager;
using Kelvora::Client::RowType;
using Kelvora::Client::Tables::DbESRBMaster;
using Kelvora::Client::Tables::DbFeatureMaster;
using Kelvora::Client::Tables::DbFieldMaster;

constexpr int kFields = 10'000;
constexpr int kScreens = 39;  // ScreenName members 1..39 each have a feature; row 1 is the app

// Every search answered at once with no row: nothing changed since the previous start.
class NothingChanged final : public Kelvora::Client::HttpTransport {
 public:
  Platform::Task<Kelvora::Client::HttpResponse> SendAsync(Kelvora::Client::HttpRequest) override {
    co_return Kelvora::Client::HttpResponse{200, "[]"};
  }
};

template <typename T>
void Add(const std::shared_ptr<RowCache<T>>& cache, const nlohmann::json& columns) {
  cache->Add(RowType::Of<T>().Read(columns));
}

// The cache files a previous start left: features, 10,000 fields, content ratings.
void WriteFiles() {
  auto features = RowCache<DbFeatureMaster>::Create(false);
  auto fields = RowCache<DbFieldMaster>::Create(false);
  const int perFeature = kFields / (kScreens + 1);
  int field = 1;
  for (int f = 1; f <= kScreens + 1; ++f) {
    nlohmann::json ids = nlohmann::json::array();
    for (int i = 0; i < perFeature || (f == kScreens + 1 && field <= kFields); ++i) {
      const auto n = std::to_string(field);
      Add(fields, nlohmann::json{{"rowID", field},
                                 {"name", "Field Name " + n},
                                 {"featureMasterIDList", {f}},
                                 {"tableNameList", {"mrm", "md"}},
                                 {"shortDesc", "A short description of field " + n},
                                 {"longDesc", "A longer description of the field, shown in its help popup, " + n},
                                 {"membershipTypeList", {1, 2, 3}},
                                 {"helpCode", 1000 + field},
                                 {"minCharacters", 2},
                                 {"maxCharacters", 120},
                                 {"value1Name", "Title"},
                                 {"value1", "Enter the " + n + "th value"},
                                 {"otherValueNameList", {"Template", "MinAlert"}},
                                 {"otherValueList", {"{0} of {1}", "Too short"}},
                                 {"jsonValue", R"({"Template":"x","MinAlert":"y"})"},
                                 {"lastUpdated", "2026-12-20T10:11:12"},
                                 {"status", 1}});
      ids.push_back(field++);
    }
    const std::string name = f == 1 ? "App" : Platform::ToString(static_cast<Kelvora::App::ScreenName>(f - 1));
    Add(features, nlohmann::json{{"rowID", f},
                                 {"name", name},
                                 {"featureCategory", f == 1 ? 1 : 5},
                                 {"type", ""},
                                 {"helpCode", 0},
                                 {"fieldIDList", ids},
                                 {"lastUpdated", "2026-12-20T10:11:12"},
                                 {"status", 1}});
  }
  auto ratings = RowCache<DbESRBMaster>::Create(false);
  for (int r = 0; r < 8; ++r) {
    Add(ratings,
        nlohmann::json{
            {"rowID", r}, {"name", "E" + std::to_string(r)}, {"lastUpdated", "2026-12-20T10:11:12"}, {"status", 1}});
  }
  features->Save();
  fields->Save();
  ratings->Save();
  FileUtils::Serialize(Kelvora::App::Settings::LastOpenedTimeFile, Platform::DateTime::Now());
  RowCacheManager::Reset();
}

struct Fixture {
  Fixture() { WriteFiles(); }
  Platform::FakeServices services;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void ReadFiles(benchmark::State& state) {
  TheFixture();
  for (auto _ : state) {
    std::shared_ptr<RowCache<DbFeatureMaster>> features;
    std::shared_ptr<RowCache<DbFieldMaster>> fields;
    std::shared_ptr<RowCache<DbESRBMaster>> ratings;
    if (!FileUtils::Deserialize(RowCache<DbFeatureMaster>::Filename(), features) ||
        !FileUtils::Deserialize(RowCache<DbFieldMaster>::Filename(), fields) ||
        !FileUtils::Deserialize(RowCache<DbESRBMaster>::Filename(), ratings) || fields->Count() != kFields) {
      state.SkipWithError("the cache files did not read back");
    }
    benchmark::DoNotOptimize(fields);
    state.PauseTiming();  // freeing the rows is not part of reading them
    features.reset();
    fields.reset();
    ratings.reset();
    RowCacheManager::Reset();
    state.ResumeTiming();
  }
}

void LaterStart(benchmark::State& state) {
  TheFixture();
  for (auto _ : state) {
    auto database = std::make_shared<AppManager::DatabaseManager>(std::make_shared<NothingChanged>());
    AppManager::SetDatabase(database);
    Platform::SyncWait(database->UpdateCaches(), std::chrono::seconds(60));
    if (Platform::SyncWait(database->GetField(Kelvora::App::ScreenName::UpdateAvailable, "Field Name 251"),
                           std::chrono::seconds(10))
            ->RowID() != 251) {
      state.SkipWithError("the maps were not built");
    }
    state.PauseTiming();  // dropping the client and its 10,000 live rows is not part of a start
    const std::weak_ptr<AppManager::DatabaseManager> gone = database;
    database.reset();
    AppManager::Reset();
    RowCacheManager::Reset();
    while (!gone.expired()) std::this_thread::yield();  // the last hold may be a worker's
    state.ResumeTiming();
  }
}

BENCHMARK(ReadFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LaterStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return Bench::RunWithRatio(argc, argv, "ReadFiles", "LaterStart", [](double baseline, double measured) {
    std::printf("later start / reading the files: %.2f (%d field rows)\n", measured / baseline, kFields);
  });
}

// The test service against the database alone: a search of 1,000 rows through the service
// (HTTP, JSON) and the same SELECT run directly through libpq, in one run on one cluster.
// DevServiceSearch1000 reports the ratio of its time per search to the direct one.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

#include "DevService/Database.h"
#include "DevService/DevServer.h"
#include "DevService/RequestSql.h"
#include "DevService/Testing/DevServiceEnvironment.h"
#include "DevService/Testing/PgTempCluster.h"

namespace {

constexpr int kRows = 1000;
const std::string kSearchBody = R"({"whereQuery":" WHERE fm.status >= 1","tables":["fm"],"columns":null})";

struct Setup {
  Setup() {
    DevService::Schema schema =
        DevService::Schema::Load(DevService::Testing::DevServiceEnvironment::DefaultSchemaPath());
    connInfo = cluster.CreateServiceDatabase();
    DevService::DevServerOptions options;
    options.ConnInfo = connInfo;
    server = std::make_unique<DevService::DevServer>(std::move(schema), options);
    server->LoadSchema();
    server->Start();
    DevService::Connection connection(connInfo);
    connection.ExecScript(
        "INSERT INTO fm (name, featurecategory, type, shortdesc, helpcode, fieldidlist, lastupdated, status) "
        "SELECT 'feature ' || g, g % 7, 'Screen', 'short text of feature ' || g, g, ARRAY[g, g + 1, g + 2], "
        "timestamp '2024-03-05 14:07:09' + g * interval '1 minute', 1 FROM generate_series(1, " +
        std::to_string(kRows) + ") g");
    sql = DevService::RequestSql::Search(server->GetSchema(), kSearchBody, false).Sql;
  }

  DevService::Testing::PgTempCluster cluster;
  std::string connInfo;
  std::unique_ptr<DevService::DevServer> server;
  std::string sql;
  double directSecondsPerSearch = 0;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void DirectSelect1000(benchmark::State& state) {
  Setup& setup = Shared();
  DevService::Connection connection(setup.connInfo);
  std::size_t bytes = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    DevService::Result result = connection.Exec(setup.sql);
    for (int row = 0; row < result.Rows(); ++row) {
      for (int col = 0; col < result.Columns(); ++col) bytes += result.Value(row, col).size();
    }
    if (result.Rows() != kRows) state.SkipWithError("wrong row count");
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  setup.directSecondsPerSearch = elapsed.count() / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["searches/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DirectSelect1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void DevServiceSearch1000(benchmark::State& state) {
  Setup& setup = Shared();
  httplib::Client client("127.0.0.1", setup.server->Port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto res = client.Post("/search", kSearchBody, "application/json");
    if (!res || res->status != 200) {
      state.SkipWithError("search failed");
      break;
    }
    benchmark::DoNotOptimize(res->body.data());
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  double perSearch = elapsed.count() / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["searches/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The ratio of the time per search to the direct SELECT's, printed with the counters.
  if (setup.directSecondsPerSearch > 0) state.counters["service/direct"] = perSearch / setup.directSecondsPerSearch;
}
BENCHMARK(DevServiceSearch1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

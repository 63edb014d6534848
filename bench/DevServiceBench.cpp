// The test service against the database alone: a search of 1,000 rows through the service
// (HTTP, JSON) and the same SELECT run directly through libpq, in one run on one cluster; the
// same for a count. Each iteration runs one of each, so both see the same load on a busy
// machine, and the ratio of their times is printed as "service/direct" (of the mean times), with
// the median of the iterations' own ratios as "median service/direct", which a stray stall of
// either side on a shared machine moves less.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DevService/Database.h"
#include "DevService/DevServer.h"
#include "DevService/RequestSql.h"
#include "DevService/Testing/DevServiceEnvironment.h"
#include "DevService/Testing/PgTempCluster.h"
#include "bench/RatioReporter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 1000;
const std::string kSearchBody = R"({"whereQuery":" WHERE fm.status >= 1","tables":["fm"],"columns":null})";
const std::string kCountBody = R"({"whereQuery":" WHERE fm.status >= 1","tables":["fm"]})";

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
    connection.ExecScript("VACUUM ANALYZE fm");
  }

  DevService::Testing::PgTempCluster& cluster = DevService::Testing::PgTempCluster::Shared();
  std::string connInfo;
  std::unique_ptr<DevService::DevServer> server;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// One direct SELECT and one service request per iteration, each timed on its own.
void Paired(benchmark::State& state, const std::string& path, const std::string& body, bool count) {
  Setup& setup = Shared();
  const std::string sql = DevService::RequestSql::Search(setup.server->GetSchema(), body, count).Sql;
  DevService::Connection connection(setup.connInfo);
  httplib::Client client("127.0.0.1", setup.server->Port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  Clock::duration direct{};
  Clock::duration service{};
  std::vector<double> ratios;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    DevService::Result result = connection.Exec(sql);
    for (int row = 0; row < result.Rows(); ++row) {
      for (int col = 0; col < result.Columns(); ++col) bytes += result.Value(row, col).size();
    }
    auto middle = Clock::now();
    auto res = client.Post(path, body, "application/json");
    auto end = Clock::now();
    if (!res || res->status != 200 || result.Rows() != (count ? 1 : kRows)) {
      state.SkipWithError("wrong answer");
      break;
    }
    benchmark::DoNotOptimize(res->body.data());
    direct += middle - start;
    service += end - middle;
    ratios.push_back(std::chrono::duration<double>(end - middle).count() /
                     std::chrono::duration<double>(middle - start).count());
  }
  benchmark::DoNotOptimize(bytes);
  auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["direct_us"] = us(direct);
  state.counters["service_us"] = us(service);
  state.counters["service/direct"] = us(service) / us(direct);
  if (!ratios.empty()) state.counters["median service/direct"] = Bench::Median(std::move(ratios));
}

void Search1000(benchmark::State& state) { Paired(state, "/search", kSearchBody, false); }
void Count1000(benchmark::State& state) { Paired(state, "/search/count", kCountBody, true); }
BENCHMARK(Search1000)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
BENCHMARK(Count1000)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

}  // namespace

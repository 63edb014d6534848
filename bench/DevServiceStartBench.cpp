// What a test program pays for its test service, and the two ways to give each test of a
// program the fixed starting state, measured on one machine:
//   ClusterStartAndStop   a cluster of its own from the build folder's template data folder
//   ServiceStartAndStop   what the test environment does once per program: the cluster, the
//                         service's role, database and tables, and the service in front of it
//   ResetAfterAWrite      a row written, then the service reset (tables emptied, keys
//                         restarted, lookup rows reloaded), then the first request of the test
//   FreshDatabaseAfterAWrite
//                         a row written, then the database dropped and made again from a
//                         template database, a new service on it, then the first request
// Each iteration times only its own step (the write is left out).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

#include "DevService/Database.h"
#include "DevService/DevServer.h"
#include "DevService/Testing/DevServiceEnvironment.h"
#include "DevService/Testing/PgTempCluster.h"

namespace {

using Clock = std::chrono::steady_clock;
using DevService::Testing::PgTempCluster;

const std::string kWrite =
    "INSERT INTO fm (name, featurecategory, type, shortdesc, helpcode, fieldidlist, lastupdated, status) "
    "VALUES ('feature', 1, 'Screen', 'short text', 1, ARRAY[1, 2], timestamp '2024-03-05 14:07:09', 1)";
const std::string kCount = R"({"whereQuery":"","tables":["fm"]})";

DevService::Schema LoadSchema() {
  return DevService::Schema::Load(DevService::Testing::DevServiceEnvironment::DefaultSchemaPath(),
                                  DevService::Testing::DevServiceEnvironment::DefaultLookupRowsPath());
}

std::unique_ptr<DevService::DevServer> StartService(const std::string& connInfo) {
  DevService::DevServerOptions options;
  options.ConnInfo = connInfo;
  auto server = std::make_unique<DevService::DevServer>(LoadSchema(), options);
  server->LoadSchema();
  server->Start();
  return server;
}

bool FirstRequest(DevService::DevServer& server) {
  httplib::Client client("127.0.0.1", server.Port());
  auto res = client.Post("/search/count", kCount, "application/json");
  return res && res->status == 200 && res->body == "0";
}

void SetTime(benchmark::State& state, Clock::time_point start) {
  state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
}

void ClusterStartAndStop(benchmark::State& state) {
  for (auto _ : state) {
    auto start = Clock::now();
    { PgTempCluster cluster{PgTempCluster::Own{}}; }
    SetTime(state, start);
  }
}

void ServiceStartAndStop(benchmark::State& state) {
  for (auto _ : state) {
    auto start = Clock::now();
    {
      PgTempCluster cluster{PgTempCluster::Own{}};
      auto server = StartService(cluster.CreateServiceDatabase());
      if (!FirstRequest(*server)) state.SkipWithError("wrong answer");
    }
    SetTime(state, start);
  }
}

void ResetAfterAWrite(benchmark::State& state) {
  PgTempCluster cluster{PgTempCluster::Own{}};
  const std::string connInfo = cluster.CreateServiceDatabase();
  auto server = StartService(connInfo);
  DevService::Connection connection(connInfo);
  for (auto _ : state) {
    connection.Exec(kWrite);
    auto start = Clock::now();
    server->Reset();
    if (!FirstRequest(*server)) state.SkipWithError("wrong answer");
    SetTime(state, start);
  }
}

void FreshDatabaseAfterAWrite(benchmark::State& state) {
  PgTempCluster cluster{PgTempCluster::Own{}};
  const std::string connInfo = cluster.CreateServiceDatabase();
  StartService(connInfo).reset();  // the tables and lookup rows, made once
  cluster.ExecAsSuperuser("ALTER DATABASE kelvora RENAME TO kelvora_template");
  cluster.ExecAsSuperuser("CREATE DATABASE kelvora OWNER devservice TEMPLATE kelvora_template");
  auto server = StartService(connInfo);
  for (auto _ : state) {
    DevService::Connection(connInfo).Exec(kWrite);
    auto start = Clock::now();
    server.reset();
    cluster.ExecAsSuperuser("DROP DATABASE kelvora WITH (FORCE)");
    cluster.ExecAsSuperuser("CREATE DATABASE kelvora OWNER devservice TEMPLATE kelvora_template");
    server = StartService(connInfo);
    if (!FirstRequest(*server)) state.SkipWithError("wrong answer");
    SetTime(state, start);
  }
}

BENCHMARK(ClusterStartAndStop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(ServiceStartAndStop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(ResetAfterAWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(FreshDatabaseAfterAWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace

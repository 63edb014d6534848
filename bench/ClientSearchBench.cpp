// The whole road of a screen's search: KelvoraClient.SearchRows over libcurl, the test service
// on loopback, PostgreSQL, and the rows decoded and registered at the end; against the same
// SELECT run directly through libpq, in one run on one cluster. Two tables: member roles (the
// widest) and features (a narrow one), 1,000 and 10,000 rows each. Each iteration runs one
// direct SELECT, one bare exchange of the same search over the transport (service and HTTP, the
// answer not decoded) and one client search, so all see the same load on a busy machine; the
// ratios are printed as "exchange/direct" and "client/direct" (of the mean times), with the
// medians of the iterations' own ratios as "median exchange/direct" and "median client/direct".
// Concurrency: 8 clients searching 1,000 member roles at once through the one service against
// 8 libpq connections running the same SELECT, as searches per second of each and their ratio
// "client/direct throughput"; the same for the bare exchanges as "exchange/direct throughput";
// with the CPU time per search in each round of this process (the client, the service and libpq)
// and of the PostgreSQL backends.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DevService/Database.h"
#include "DevService/DevServer.h"
#include "DevService/RequestSql.h"
#include "DevService/Testing/DevServiceEnvironment.h"
#include "DevService/Testing/PgTempCluster.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/CurlTransport.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Async/SyncWait.h"
#include "bench/RatioReporter.h"

namespace {

using Clock = std::chrono::steady_clock;
using Kelvora::Client::Condition;
using Kelvora::Client::ConditionOp;
using Kelvora::Client::CurlTransport;
using Kelvora::Client::HttpRequest;
using Kelvora::Client::HttpResponse;
using Kelvora::Client::HttpTransport;
using Kelvora::Client::KelvoraClient;
using Kelvora::Client::WhereQuery;
using Kelvora::Client::WhereQueryPtr;
using Kelvora::Client::Tables::DbFeatureMaster;
using Kelvora::Client::Tables::DbMemberRoleMaster;

constexpr int kStoredRows = 10'000;
constexpr int kConcurrentClients = 8;
constexpr int kSearchesPerClient = 4;

// The SELECT list value of a column for row number g: every column filled, texts of a
// realistic length, status 1 (active).
std::string ValueFor(const DevService::ColumnSchema& column) {
  using DevService::ColumnType;
  if (column.IsArray) {
    switch (column.Type) {
      case ColumnType::Text:
        return "ARRAY['first entry ' || g, 'second entry']";
      case ColumnType::Float:
      case ColumnType::Double:
        return "ARRAY[1.5, g % 5]::real[]";
      case ColumnType::Flags:
        return "ARRAY[B'000001', B'100110']";
      case ColumnType::ActionItem:
      case ColumnType::DateTime:
      case ColumnType::TimeSpan:
        return "NULL";
      default:
        return "ARRAY[g, g + 1, g + 2]";
    }
  }
  switch (column.Type) {
    case ColumnType::Int16:
      return column.Name == "status" ? "1" : "g % 100";
    case ColumnType::Int32:
      return "g % 100000";
    case ColumnType::Int64:
      return "g * 10";
    case ColumnType::Bool:
      return "g % 2 = 0";
    case ColumnType::Float:
    case ColumnType::Double:
      return "(g % 1000) / 8.0";
    case ColumnType::DateTime:
      return "timestamp '2024-03-05 14:07:09' + g * interval '1 minute'";
    case ColumnType::TimeSpan:
      return "g * interval '1 second'";
    case ColumnType::Flags:
      return "B'100110'";
    case ColumnType::Text:
    case ColumnType::ActionItem:
      break;
  }
  return "'" + column.Name + " of row ' || g";
}

void FillTable(DevService::Connection& connection, const DevService::TableSchema& table) {
  std::string columns;
  std::string values;
  for (const DevService::ColumnSchema& column : table.Columns) {
    if (column.Name == table.Key) {
      if (table.ServerAssignedKey) continue;  // 1, 2, ... from the identity of a fresh table
      columns += std::string(columns.empty() ? "" : ", ") + column.Quoted();
      values += std::string(values.empty() ? "" : ", ") + "g";
      continue;
    }
    columns += std::string(columns.empty() ? "" : ", ") + column.Quoted();
    values += std::string(values.empty() ? "" : ", ") + ValueFor(column);
  }
  connection.ExecScript("INSERT INTO " + table.Quoted() + " (" + columns + ") SELECT " + values +
                        " FROM generate_series(1, " + std::to_string(kStoredRows) + ") g");
  connection.ExecScript("VACUUM ANALYZE " + table.Quoted());
}

struct Setup {
  Setup() {
    connInfo = cluster.CreateServiceDatabase();
    DevService::DevServerOptions options;
    options.ConnInfo = connInfo;
    server = std::make_unique<DevService::DevServer>(
        DevService::Schema::Load(DevService::Testing::DevServiceEnvironment::DefaultSchemaPath()), options);
    server->LoadSchema();
    baseUrl = "http://127.0.0.1:" + std::to_string(server->Start()) + "/";
    DevService::Connection connection(connInfo);
    FillTable(connection, *server->GetSchema().FindTable(DbMemberRoleMaster::Abbr));
    FillTable(connection, *server->GetSchema().FindTable(DbFeatureMaster::Abbr));
  }

  DevService::Testing::PgTempCluster& cluster = DevService::Testing::PgTempCluster::Shared();
  std::string connInfo;
  std::unique_ptr<DevService::DevServer> server;
  std::string baseUrl;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// Passes every exchange on and keeps the body of the last search, so the direct SELECT is made
// from exactly what the client sent.
class RecordingTransport final : public HttpTransport {
 public:
  explicit RecordingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}
  Platform::Task<HttpResponse> SendAsync(HttpRequest request) override {
    {
      std::lock_guard lock(mutex_);
      if (request.Path == KelvoraClient::SearchUri) body_ = request.Body;
    }
    return inner_->SendAsync(std::move(request));
  }
  std::string Body() {
    std::lock_guard lock(mutex_);
    return body_;
  }

 private:
  std::shared_ptr<HttpTransport> inner_;
  std::mutex mutex_;
  std::string body_;
};

Kelvora::Client::ColumnInfo KeyColumn(const DbMemberRoleMaster*) { return DbMemberRoleMaster::MemberRoleIDColumn(); }
Kelvora::Client::ColumnInfo KeyColumn(const DbFeatureMaster*) { return DbFeatureMaster::RowIDColumn(); }

// The rows of key 1 to `rows`.
template <typename T>
WhereQueryPtr FirstRows(int rows) {
  return WhereQuery::From(Condition::Make(KeyColumn(static_cast<const T*>(nullptr)),
                                          Kelvora::Client::Utilities::ToSqlString(std::int64_t{rows}),
                                          ConditionOp::LessEqual));
}

// One search of a fresh client over the shared transport (the rows are new to it, as on a
// screen's first load); the rows are released after the clock stopped.
template <typename T>
std::size_t ClientSearch(const std::shared_ptr<HttpTransport>& transport, int rows, Clock::duration& elapsed) {
  std::vector<std::shared_ptr<T>> found;
  {
    KelvoraClient client(transport);
    auto start = Clock::now();
    found = Platform::SyncWait(client.SearchRows<T>(FirstRows<T>(rows)), std::chrono::seconds(120));
    elapsed += Clock::now() - start;
  }
  return found.size();
}

std::size_t DirectSelect(DevService::Connection& connection, const std::string& sql, Clock::duration& elapsed) {
  auto start = Clock::now();
  DevService::Result result = connection.Exec(sql);
  std::size_t bytes = 0;
  for (int row = 0; row < result.Rows(); ++row) {
    for (int col = 0; col < result.Columns(); ++col) bytes += result.Value(row, col).size();
  }
  elapsed += Clock::now() - start;
  benchmark::DoNotOptimize(bytes);
  return static_cast<std::size_t>(result.Rows());
}

// The body the client sends for its search of `rows` rows of T.
template <typename T>
std::string SearchBody(const std::shared_ptr<HttpTransport>& curl, int rows) {
  auto recording = std::make_shared<RecordingTransport>(curl);
  Clock::duration ignored{};
  ClientSearch<T>(recording, rows, ignored);
  return recording->Body();
}

// The SELECT the service runs for that body.
std::string SearchSql(const std::string& body) {
  return DevService::RequestSql::Search(Shared().server->GetSchema(), body, false).Sql;
}

// The exchange alone: the same search sent over the transport, its answer not decoded.
std::size_t Exchange(HttpTransport& transport, const std::string& body, Clock::duration& elapsed) {
  auto start = Clock::now();
  HttpResponse response = Platform::SyncWait(transport.SendAsync({"POST", std::string(KelvoraClient::SearchUri), body,
                                                                  std::string(KelvoraClient::ContentType)}),
                                             std::chrono::seconds(120));
  elapsed += Clock::now() - start;
  return response.StatusCode == 200 ? response.Body.size() : 0;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename T>
void Paired(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Setup& setup = Shared();
  std::shared_ptr<HttpTransport> transport = std::make_shared<CurlTransport>(setup.baseUrl);
  const std::string body = SearchBody<T>(transport, rows);
  const std::string sql = SearchSql(body);
  DevService::Connection connection(setup.connInfo);
  Clock::duration direct{};
  Clock::duration exchange{};
  Clock::duration client{};
  std::vector<double> exchangeRatios;
  std::vector<double> clientRatios;
  for (auto _ : state) {
    Clock::duration directTime{};
    Clock::duration exchangeTime{};
    Clock::duration clientTime{};
    std::size_t directRows = DirectSelect(connection, sql, directTime);
    std::size_t answerBytes = Exchange(*transport, body, exchangeTime);
    std::size_t clientRows = ClientSearch<T>(transport, rows, clientTime);
    if (directRows != static_cast<std::size_t>(rows) || clientRows != directRows || answerBytes == 0) {
      state.SkipWithError("wrong row count");
      break;
    }
    direct += directTime;
    exchange += exchangeTime;
    client += clientTime;
    exchangeRatios.push_back(Seconds(exchangeTime) / Seconds(directTime));
    clientRatios.push_back(Seconds(clientTime) / Seconds(directTime));
    state.SetIterationTime(Seconds(clientTime));
  }
  auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["direct_us"] = us(direct);
  state.counters["exchange_us"] = us(exchange);
  state.counters["client_us"] = us(client);
  state.counters["exchange/direct"] = us(exchange) / us(direct);
  state.counters["client/direct"] = us(client) / us(direct);
  state.counters["median exchange/direct"] = Bench::Median(std::move(exchangeRatios));
  state.counters["median client/direct"] = Bench::Median(std::move(clientRatios));
  state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
}

void MemberRoles(benchmark::State& state) { Paired<DbMemberRoleMaster>(state); }
void Features(benchmark::State& state) { Paired<DbFeatureMaster>(state); }
BENCHMARK(MemberRoles)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(Features)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseManualTime();

// The CPU time of this process so far, all threads.
std::chrono::duration<double> ProcessCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return std::chrono::duration<double>(seconds(usage.ru_utime) + seconds(usage.ru_stime));
}

// The CPU time of the cluster's server processes so far (the postmaster's children alive now:
// the backends of every open connection, the service's among them).
std::chrono::duration<double> ClusterCpu(const std::string& folder) {
  std::ifstream pidFile(folder + "/data/postmaster.pid");
  std::string postmaster;
  std::getline(pidFile, postmaster);
  std::ifstream children("/proc/" + postmaster + "/task/" + postmaster + "/children");
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  double seconds = 0;
  for (std::string child; children >> child;) {
    std::ifstream stat("/proc/" + child + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skipped;
    for (int field = 3; field < 14; ++field) fields >> skipped;
    double utime = 0;
    double stime = 0;
    fields >> utime >> stime;
    seconds += (utime + stime) / tick;
  }
  return std::chrono::duration<double>(seconds);
}

// Runs `work(i)` on kConcurrentClients threads at once; the wall time until all are done.
template <typename Work>
Clock::duration AllAtOnce(Work&& work) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kConcurrentClients; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      work(i);
    });
  }
  while (ready.load() < kConcurrentClients) std::this_thread::yield();
  auto start = Clock::now();
  go.store(true);
  for (std::thread& thread : threads) thread.join();
  return Clock::now() - start;
}

// The wall time and CPU time (this process's, the cluster's) of the rounds of one kind.
struct Rounds {
  Clock::duration wall{};
  std::chrono::duration<double> cpu{};
  std::chrono::duration<double> backendCpu{};

  template <typename Work>
  Clock::duration Run(const std::string& folder, Work&& work) {
    const auto backendStart = ClusterCpu(folder);
    const auto cpuStart = ProcessCpu();
    const Clock::duration round = AllAtOnce(std::forward<Work>(work));
    cpu += ProcessCpu() - cpuStart;
    backendCpu += ClusterCpu(folder) - backendStart;
    wall += round;
    return round;
  }
};

void Concurrent8MemberRoles(benchmark::State& state) {
  constexpr int kRows = 1'000;
  Setup& setup = Shared();
  std::vector<std::shared_ptr<HttpTransport>> transports;
  std::vector<std::unique_ptr<DevService::Connection>> connections;
  for (int i = 0; i < kConcurrentClients; ++i) {
    transports.push_back(std::make_shared<CurlTransport>(setup.baseUrl));
    connections.push_back(std::make_unique<DevService::Connection>(setup.connInfo));
  }
  const std::string body = SearchBody<DbMemberRoleMaster>(transports.front(), kRows);
  const std::string sql = SearchSql(body);
  const std::string& folder = setup.cluster.Folder();
  std::atomic<bool> wrong{false};
  Rounds direct;
  Rounds exchange;
  Rounds client;
  for (auto _ : state) {
    direct.Run(folder, [&](int i) {
      Clock::duration ignored{};
      for (int n = 0; n < kSearchesPerClient; ++n) {
        if (DirectSelect(*connections[i], sql, ignored) != kRows) wrong = true;
      }
    });
    exchange.Run(folder, [&](int i) {
      Clock::duration ignored{};
      for (int n = 0; n < kSearchesPerClient; ++n) {
        if (Exchange(*transports[i], body, ignored) == 0) wrong = true;
      }
    });
    const Clock::duration round = client.Run(folder, [&](int i) {
      Clock::duration ignored{};
      for (int n = 0; n < kSearchesPerClient; ++n) {
        if (ClientSearch<DbMemberRoleMaster>(transports[i], kRows, ignored) != kRows) wrong = true;
      }
    });
    state.SetIterationTime(std::chrono::duration<double>(round).count());
  }
  if (wrong) state.SkipWithError("wrong row count");
  const double searches = static_cast<double>(state.iterations()) * kConcurrentClients * kSearchesPerClient;
  auto rate = [&](const Rounds& rounds) { return searches / std::chrono::duration<double>(rounds.wall).count(); };
  state.counters["direct_searches/s"] = rate(direct);
  state.counters["client_searches/s"] = rate(client);
  state.counters["client/direct throughput"] = rate(client) / rate(direct);
  state.counters["exchange/direct throughput"] = rate(exchange) / rate(direct);
  for (const auto& [name, rounds] : {std::pair{"direct", &direct}, {"exchange", &exchange}, {"client", &client}}) {
    state.counters[std::string(name) + "_cpu_ms/search"] = 1e3 * rounds->cpu.count() / searches;
    state.counters[std::string(name) + "_backend_ms/search"] = 1e3 * rounds->backendCpu.count() / searches;
  }
}
BENCHMARK(Concurrent8MemberRoles)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

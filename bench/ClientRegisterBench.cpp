// Search answers of member-role rows (the widest table) at 1,000, 10,000 and 100,000 rows, in
// one run: the simdjson parse of the answer's bytes alone, the creation of the same rows in
// memory alone, decoding and registering them through the client, and writing the rows as JSON
// text, against the JSON tree and its dump (the former writer) as the writer's baseline.
// Prints the ratios at the end: decode + register against parse + creation, the peak memory
// growth while decoding against the answer's size, the writer's speed-up over the tree, and the
// cost per row at 100,000 rows against that at 1,000.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/SyncWait.h"
#include "bench/RatioReporter.h"

namespace {

using Kelvora::Client::DbRow;
using Kelvora::Client::DbStatusMasterKeys;
using Kelvora::Client::HttpRequest;
using Kelvora::Client::HttpResponse;
using Kelvora::Client::KelvoraClient;
using Kelvora::Client::RowType;
using Kelvora::Client::Tables::DbMemberRoleMaster;

constexpr int kSizes[] = {1'000, 10'000, 100'000};

// The same values for every way a row is made.
std::shared_ptr<DbMemberRoleMaster> MakeRow(int i) {
  auto role = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  role->SetMemberRoleID(100 * (i + 1));
  role->SetFirstName("First " + std::to_string(i));
  role->SetLastName("Last name with some length " + std::to_string(i));
  role->SetEmail("member" + std::to_string(i) + "@example.org");
  role->SetPermissionsID(i + 1);
  return role;
}

// The answer of `rows` rows: the rows' JSON objects in an array.
const std::string& Answer(int rows) {
  static std::map<int, std::string> answers;
  auto& text = answers[rows];
  if (text.empty()) {
    text = "[";
    for (int i = 0; i < rows; ++i) {
      if (i) text += ',';
      MakeRow(i)->WriteText(text);
    }
    text += ']';
  }
  return text;
}

// Answers every search at once with the prepared text, in a body of its own as the transport
// receives one (with the body's spare capacity). The body is received (copied) when the search is
// sent, unless Receive made it beforehand: the timed runs receive outside the timing, as the
// parse they are set against starts from text in memory.
class FixedTransport final : public Kelvora::Client::HttpTransport {
 public:
  explicit FixedTransport(int rows) : rows_(rows) {}
  void Receive() {
    const std::string& answer = Answer(rows_);
    received_.clear();
    received_.reserve(answer.size() + HttpResponse::kSpareCapacity);
    received_.append(answer);
  }
  Platform::Task<HttpResponse> SendAsync(HttpRequest) override {
    if (received_.empty()) Receive();
    return Platform::Task<HttpResponse>::FromResult(HttpResponse{200, std::exchange(received_, {})});
  }

 private:
  int rows_;
  std::string received_;
};

void RowsCounter(benchmark::State& state) {
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void SimdjsonParse(benchmark::State& state) {
  const simdjson::padded_string text(Answer(static_cast<int>(state.range(0))));
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(text).get(root)) state.SkipWithError("not JSON");
    benchmark::DoNotOptimize(root);
  }
  RowsCounter(state);
}

void CreateRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::shared_ptr<DbMemberRoleMaster>> made;
    made.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) made.push_back(MakeRow(i));
    benchmark::DoNotOptimize(made);
  }
  RowsCounter(state);
}

void DecodeAndRegister(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  (void)Answer(rows);
  for (auto _ : state) {
    state.PauseTiming();
    auto transport = std::make_shared<FixedTransport>(rows);
    transport->Receive();
    state.ResumeTiming();
    KelvoraClient client(transport);
    auto found = Platform::SyncWait(client.SearchRows<DbMemberRoleMaster>(nullptr, false), std::chrono::seconds(120));
    if (found.size() != static_cast<std::size_t>(rows)) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(found);
  }
  RowsCounter(state);
}

// The rows read from the answer alone, without a client (nothing registered), in place.
void DecodeOnly(benchmark::State& state) {
  std::string answer = Answer(static_cast<int>(state.range(0)));
  Kelvora::Client::JsonConverters::PadForReading(answer);
  const RowType& type = RowType::Of<DbMemberRoleMaster>();
  for (auto _ : state) {
    auto rows = type.ReadAnswer(answer);
    benchmark::DoNotOptimize(rows);
  }
  RowsCounter(state);
}

std::vector<std::shared_ptr<DbMemberRoleMaster>> RowsToWrite(int rows) {
  std::vector<std::shared_ptr<DbMemberRoleMaster>> made;
  for (int i = 0; i < rows; ++i) made.push_back(MakeRow(i));
  return made;
}

void WriteText(benchmark::State& state) {
  const auto rows = RowsToWrite(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string text = "[";
    for (const auto& row : rows) {
      if (text.size() > 1) text += ',';
      row->WriteText(text);
    }
    text += ']';
    benchmark::DoNotOptimize(text);
  }
  RowsCounter(state);
}

void TreeAndDump(benchmark::State& state) {
  const auto rows = RowsToWrite(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& row : rows) {
      nlohmann::json object = nlohmann::json::object();
      row->WriteJson(object);
      array.push_back(std::move(object));
    }
    std::string text = array.dump();
    benchmark::DoNotOptimize(text);
  }
  RowsCounter(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int rows : kSizes) b->Arg(rows);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(SimdjsonParse)->Apply(Sizes);
BENCHMARK(CreateRows)->Apply(Sizes);
BENCHMARK(DecodeOnly)->Apply(Sizes);
BENCHMARK(DecodeAndRegister)->Apply(Sizes);
BENCHMARK(WriteText)->Apply(Sizes);
BENCHMARK(TreeAndDump)->Apply(Sizes);

// The process's resident set and its peak, in bytes (0 when /proc does not tell).
long long ProcStatus(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size())) * 1024;
  }
  return 0;
}

// The peak memory growth of one decode + register of `rows` rows, over the resident set before.
long long PeakGrowth(int rows) {
  (void)Answer(rows);
  const long long before = ProcStatus("VmRSS:");
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";  // resets the peak to the present resident set
  }
  {
    KelvoraClient client(std::make_shared<FixedTransport>(rows));
    auto found = Platform::SyncWait(client.SearchRows<DbMemberRoleMaster>(nullptr, false), std::chrono::seconds(120));
    benchmark::DoNotOptimize(found);
  }
  return ProcStatus("VmHWM:") - before;
}

// The ratios at the end of the report, from the runs' real times in seconds.
void PrintRatios(const std::map<std::string, double>& seconds) {
  // The median of repeated runs (--benchmark_repetitions) when there is one, else the one run.
  const auto time = [&](const std::string& name, int rows) {
    const std::string run = name + "/" + std::to_string(rows) + "/real_time";
    auto found = seconds.find(run + "_median");
    if (found == seconds.end()) found = seconds.find(run);
    return found == seconds.end() ? 0.0 : found->second;
  };
  for (int rows : kSizes) {
    const double parse = time("SimdjsonParse", rows);
    const double create = time("CreateRows", rows);
    const double decode = time("DecodeOnly", rows);
    const double registered = time("DecodeAndRegister", rows);
    const double write = time("WriteText", rows);
    const double tree = time("TreeAndDump", rows);
    if (parse <= 0 || create <= 0 || decode <= 0 || registered <= 0 || write <= 0 || tree <= 0) continue;
    std::printf(
        "%7d rows (%.1f MB): against parse + creation: decode %.2f, decode+register %.2f; writer %.1fx faster than "
        "tree+dump\n",
        rows, static_cast<double>(Answer(rows).size()) / 1e6, decode / (parse + create), registered / (parse + create),
        tree / write);
  }
  const double small = time("DecodeAndRegister", kSizes[0]) / kSizes[0];
  const double large = time("DecodeAndRegister", kSizes[2]) / kSizes[2];
  if (small > 0 && large > 0) {
    std::printf("decode+register per row at %d rows / at %d rows: %.2f\n", kSizes[2], kSizes[0], large / small);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool focused = false;  // a filtered run (for a profile) measures no peaks
  for (int i = 1; i < argc; ++i) focused = focused || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
  for (int rows : kSizes) {
    if (focused) break;
    const long long growth = PeakGrowth(rows);
    const auto size = static_cast<double>(Answer(rows).size());
    std::printf("%7d rows: answer %.1f MB, peak memory growth during decode+register %.1f MB (%.2fx the answer)\n",
                rows, size / 1e6, static_cast<double>(growth) / 1e6, static_cast<double>(growth) / size);
  }
  return Bench::RunWithTimes(argc, argv, PrintRatios);
}

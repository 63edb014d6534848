// Decoding and registering a search answer of 10,000 member-role rows (the widest table) into
// live rows, against parsing the same bytes with nlohmann-json alone, in one run. Prints rows
// per second of each and the ratio (register time / parse time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/SyncWait.h"
#include "bench/RatioReporter.h"

namespace {

using Kelvora::Client::DbRow;
using Kelvora::Client::DbStatusMasterKeys;
using Kelvora::Client::HttpRequest;
using Kelvora::Client::HttpResponse;
using Kelvora::Client::KelvoraClient;
using Kelvora::Client::Tables::DbMemberRoleMaster;

constexpr int kRows = 10'000;

const std::string& Answer() {
  static const std::string text = [] {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < kRows; ++i) {
      auto role = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
      role->SetMemberRoleID(100 * (i + 1));
      role->SetFirstName("First " + std::to_string(i));
      role->SetLastName("Last name with some length " + std::to_string(i));
      role->SetEmail("member" + std::to_string(i) + "@example.org");
      role->SetPermissionsID(i + 1);
      nlohmann::json row = nlohmann::json::object();
      role->WriteJson(row);
      rows.push_back(std::move(row));
    }
    return rows.dump();
  }();
  return text;
}

// Answers every search at once with the prepared text.
class FixedTransport final : public Kelvora::Client::HttpTransport {
 public:
  Platform::Task<HttpResponse> SendAsync(HttpRequest) override {
    return Platform::Task<HttpResponse>::FromResult(HttpResponse{200, Answer()});
  }
};

void ParseOnly(benchmark::State& state) {
  const std::string& text = Answer();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void DecodeAndRegister(benchmark::State& state) {
  (void)Answer();
  for (auto _ : state) {
    KelvoraClient client(std::make_shared<FixedTransport>());
    auto rows = Platform::SyncWait(client.SearchRows<DbMemberRoleMaster>(nullptr, false), std::chrono::seconds(60));
    if (rows.size() != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeAndRegister)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return Bench::RunWithRatio(argc, argv, "ParseOnly", "DecodeAndRegister", [](double parse, double reg) {
    std::printf("decode+register / parse alone: %.2f (%d rows)\n", reg / parse, kRows);
  });
}

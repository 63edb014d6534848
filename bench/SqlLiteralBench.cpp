// Literals per second of the text encoder for a short and a 10 KB text, and of the tag removal
// that conditions compare through. items_per_second is literals per second.
#include <benchmark/benchmark.h>

#include <string>

#include "Kelvora.Client/Utilities.h"

namespace {

using Kelvora::Client::Utilities::RemoveSafeStringGuard;
using Kelvora::Client::Utilities::ToSafeSqlString;

void BM_ToSafeSqlString(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(ToSafeSqlString(text));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_RemoveSafeStringGuard(benchmark::State& state, const std::string& text) {
  const std::string literal = " WHERE me.email = " + ToSafeSqlString(text);
  for (auto _ : state) benchmark::DoNotOptimize(RemoveSafeStringGuard(literal));
  state.SetItemsProcessed(state.iterations());
}

const std::string kShort = "ana.o'brien@example.org";
const std::string kTenKb = [] {
  std::string s;
  while (s.size() < 10 * 1024) s += "Line of a description with $ signs, 'quotes' and \\ slashes.\n";
  return s.substr(0, 10 * 1024);
}();

BENCHMARK_CAPTURE(BM_ToSafeSqlString, short_text, kShort);
BENCHMARK_CAPTURE(BM_ToSafeSqlString, text_10kb, kTenKb);
BENCHMARK_CAPTURE(BM_RemoveSafeStringGuard, short_text, kShort);
BENCHMARK_CAPTURE(BM_RemoveSafeStringGuard, text_10kb, kTenKb);

}  // namespace

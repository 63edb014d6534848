// RatioReporter: the console report of a benchmark program, then one line comparing two of its
// benchmarks (a measured run against a baseline run in the same process).
//
//   int main(int argc, char** argv) {
//     return RunWithRatio(argc, argv, "Baseline", "Measured", [](double baseline, double measured) {
//       std::printf("measured / baseline: %.2f\n", measured / baseline);
//     });
//   }
//
// The times given to the printer are real times per iteration in seconds. RunWithTimes gives the
// printer every run's time instead, by its full name ("Parse/1000/real_time"), for programs that
// compare several pairs. Programs that time both sides inside each iteration report the Median
// of the iterations' own ratios, which a stray stall of either side moves less than the ratio of
// the mean times.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

// The median of `values` (0 when there are none).
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  using Printer = std::function<void(double baselineSeconds, double measuredSeconds)>;
  RatioReporter(std::string baseline, std::string measured, Printer printer)
      : baseline_(std::move(baseline)), measured_(std::move(measured)), printer_(std::move(printer)) {}

  using TimesPrinter = std::function<void(const std::map<std::string, double>& secondsByName)>;
  explicit RatioReporter(TimesPrinter printer) : timesPrinter_(std::move(printer)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      seconds_[run.run_name.function_name] = seconds;
      byName_[run.benchmark_name()] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (timesPrinter_) {
      timesPrinter_(byName_);
      return;
    }
    auto baseline = seconds_.find(baseline_), measured = seconds_.find(measured_);
    if (baseline != seconds_.end() && measured != seconds_.end() && baseline->second > 0)
      printer_(baseline->second, measured->second);
  }

 private:
  std::string baseline_, measured_;
  Printer printer_;
  TimesPrinter timesPrinter_;
  std::map<std::string, double> seconds_;
  std::map<std::string, double> byName_;
};

inline int RunWithRatio(int argc, char** argv, std::string baseline, std::string measured,
                        RatioReporter::Printer printer) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(baseline), std::move(measured), std::move(printer));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

inline int RunWithTimes(int argc, char** argv, RatioReporter::TimesPrinter printer) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(printer));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace Bench

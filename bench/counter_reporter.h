// The console report that also keeps each run's counters, so a benchmark program can print its
// figure beside its peer's and the ratio once every run has ended.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class CounterReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      for (const auto& [name, counter] : run.counters) {
        counters_[run.benchmark_name()][name] = counter.value;
      }
    }
  }

  // The counter of the first run whose name starts with benchmark_prefix ("BM_X" finds
  // "BM_X/real_time"), if that run has it.
  std::optional<double> Counter(const std::string& benchmark_prefix,
                                const std::string& counter) const {
    for (const auto& [run_name, values] : counters_) {
      if (run_name.rfind(benchmark_prefix, 0) != 0) continue;
      const auto found = values.find(counter);
      if (found != values.end()) return found->second;
    }
    return std::nullopt;
  }

 private:
  std::map<std::string, std::map<std::string, double>> counters_;
};

// Runs the benchmarks the command line selects and then the summary, which reads the counters.
template <typename Summary>
int RunAndSummarise(int argc, char** argv, Summary summary) {
  benchmark::Initialize(&argc, argv);
  CounterReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  summary(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench

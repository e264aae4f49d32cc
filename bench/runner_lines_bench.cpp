// A tool's output lines reaching the GUI thread through the process runner component's
// synchronous Run (each line through OnProcessLine), beside the same tool's output read
// straight from a pipe. The tool is `seq`, printing 100,000 lines. Prints lines per second of
// each and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "counter_reporter.h"
#include "actions/tpim_app_runner.h"
#include "platform/classlib/message_loop.h"

namespace {

constexpr int kLines = 100000;

void BM_RunnerLines(benchmark::State& state) {
  classlib::MessageLoop loop;
  actions::TPimAppRunner runner(loop);
  std::int64_t lines = 0;
  runner.SetOnProcessLine([&] { ++lines; });
  runner.SetAppName("seq");
  for (auto _ : state) {
    if (!runner.Run(std::to_string(kLines), false)) state.SkipWithError("seq did not start");
  }
  state.SetItemsProcessed(lines);
  state.counters["lines_per_run"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}

void BM_PipeLines(benchmark::State& state) {
  std::int64_t lines = 0;
  const std::string command = "seq " + std::to_string(kLines);
  for (auto _ : state) {
    const std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) {
      state.SkipWithError("seq did not start");
      break;
    }
    char line[64];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) ++lines;
  }
  state.SetItemsProcessed(lines);
}

BENCHMARK(BM_RunnerLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PipeLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndSummarise(argc, argv, [](const bench::CounterReporter& report) {
    const auto runner = report.Counter("BM_RunnerLines", "items_per_second");
    const auto pipe = report.Counter("BM_PipeLines", "items_per_second");
    if (!runner || !pipe || *pipe <= 0) return;
    std::printf("runner %10.0f lines/s   plain pipe %10.0f lines/s   ratio %.2f\n", *runner, *pipe,
                *runner / *pipe);
  });
}

// Capture on the generator's 100,000-clip database, headless on the simulated desktop with the
// real engine: the wall time from a clipboard change's capture step to its row (p50 and p95)
// for a short text, a 200 KB HTML clip and an 800x600 DIB, with the duplicate check on; and
// moving the clip panel to a clip of 1 KB and of 200 KB text. Goals: text p95 under 5 ms, a
// 200 KB focus change under 30 ms. Virtual time passes without waiting, so the figures are the
// program's own work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "bench_program.h"
#include "platform/desktop/clipboard_formats.h"
#include "support/image_files.h"
#include "thread_cpu_time.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Formats = std::vector<std::pair<desktop::ClipboardFormat, Bytes>>;
using Clock = std::chrono::steady_clock;

bench::ProgramFolder& Folder() {
  static bench::ProgramFolder folder(bench::ClipCountFrom("QVN_CAPTURE_BENCH_CLIPS"));
  return folder;
}

// The started program with a source window in front, shared by every benchmark.
bench::Program& Started() {
  static bench::Program program(Folder());
  static const bool ready = [] {
    program.Start();
    // The focus change reads a 200 KB text clip, above the default plain-text limit.
    program.Options().CheckBoxCapturePlaintextApplyLimit.SetChecked(false);
    program.Main().ProcessPathOf = [](std::int32_t) { return std::string("/usr/bin/gedit"); };
    const desktop::WindowHandle window =
        program.Desktop().windows().AddWindow({"notes.txt", "Main", 4000});
    program.Desktop().windows().SetForegroundWindow(window);
    // The start-up's reset window passes first.
    program.RunFor(1100);
    return true;
  }();
  (void)ready;
  return program;
}

Bytes AnsiText(const std::string& text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Words of a varied text, numbered so that no two clips are duplicates.
std::string Text(std::size_t bytes, int number) {
  static const char* kWords[] = {"amber", "quartz", "river", "maple", "stone", "cloud", "north"};
  std::string text = "clip " + std::to_string(number);
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += (i % 12 == 11) ? "\r\n" : " ";
    text += kWords[(i * 7 + number) % 7];
  }
  text.resize(bytes);
  return text;
}

struct Percentiles {
  double p50 = 0;
  double p95 = 0;
};

Percentiles Of(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double share) {
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(share * samples.size()))];
  };
  return {at(0.50), at(0.95)};
}

// Puts the formats on the clipboard as another program would, lets the capture delay pass
// untimed, then times the capture step until the new row is there: wall time, and the
// thread's CPU time beside it (the rest is waiting for the disk's flushes).
struct CaptureTime {
  double wall_ms;
  double cpu_ms;
};

CaptureTime Capture(bench::Program& program, Formats formats) {
  mainwindow::TMainForm& main = program.Main();
  // Copies a second apart, as a person makes them: a change right after the capture's own
  // clipboard-chain rejoin would be taken for its notice and ignored.
  program.RunFor(1000);
  const std::uint64_t added = main.CaptureCounters().clips_added;
  program.Desktop().clipboard().PutFromOtherProgram(std::move(formats));
  const std::uint32_t delay = static_cast<std::uint32_t>(
      std::max<std::int64_t>(100, program.Options().acNumberEditClipEventDelay.Value()));
  program.RunFor(delay);
  const Clock::time_point start = Clock::now();
  const double cpu_start = bench::ThreadCpuMilliseconds();
  for (int step = 0; step < 200 && main.CaptureCounters().clips_added == added; ++step) {
    program.RunFor(5);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const double cpu_ms = bench::ThreadCpuMilliseconds() - cpu_start;
  if (main.CaptureCounters().clips_added == added) {
    std::fprintf(stderr, "a change was not captured; the desktop's trace ends:\n");
    const auto& lines = program.Desktop().trace().Lines();
    for (std::size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i) {
      std::fprintf(stderr, "  %s\n", lines[i].c_str());
    }
    std::exit(1);
  }
  return {ms, cpu_ms};
}

template <typename MakeFormats>
void RunCaptures(benchmark::State& state, int samples, MakeFormats make) {
  bench::Program& program = Started();
  static int number = 0;
  std::vector<double> wall;
  std::vector<double> cpu;
  for (auto _ : state) {
    for (int i = 0; i < samples; ++i) {
      const CaptureTime time = Capture(program, make(++number));
      wall.push_back(time.wall_ms);
      cpu.push_back(time.cpu_ms);
    }
  }
  const Percentiles result = Of(wall);
  const Percentiles cpu_result = Of(cpu);
  state.counters["clips"] = Folder().Clips();
  state.counters["p50_ms"] = result.p50;
  state.counters["p95_ms"] = result.p95;
  state.counters["cpu_p50_ms"] = cpu_result.p50;
  state.counters["cpu_p95_ms"] = cpu_result.p95;
}

void BM_CaptureShortText(benchmark::State& state) {
  RunCaptures(state, 200, [](int n) { return Formats{{desktop::kCfText, AnsiText(Text(60, n))}}; });
  state.counters["goal_p95_ms"] = 5;
}
BENCHMARK(BM_CaptureShortText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CaptureHtml200KB(benchmark::State& state) {
  RunCaptures(state, 30, [](int n) {
    const desktop::ClipboardFormat html =
        Started().Platform().Formats().RegisterFormat("HTML Format");
    const std::string text = Text(100 * 1000, n);
    const std::string markup = "<html><body><p>" + text + "</p></body></html>";
    return Formats{{desktop::kCfText, AnsiText(text)}, {html, Bytes(markup.begin(), markup.end())}};
  });
}
BENCHMARK(BM_CaptureHtml200KB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CaptureDib800x600(benchmark::State& state) {
  RunCaptures(state, 20, [](int n) {
    return Formats{{desktop::kCfDib, testing_support::DibBytes(800, 600, [n](int x, int y) {
                      return testing_support::Rgb{static_cast<std::uint8_t>(x + n),
                                                  static_cast<std::uint8_t>(y),
                                                  static_cast<std::uint8_t>(x ^ y)};
                    })}};
  });
}
BENCHMARK(BM_CaptureDib800x600)->Unit(benchmark::kMillisecond)->Iterations(1);

// Captures a clip of that many text bytes and returns its Index.
std::int32_t CaptureTextClip(std::size_t bytes, int number) {
  bench::Program& program = Started();
  Capture(program, {{desktop::kCfText, AnsiText(Text(bytes, number))}});
  return program.Main().NewestClipIndex();
}

void FocusChange(benchmark::State& state, std::size_t bytes) {
  bench::Program& program = Started();
  const std::int32_t target = CaptureTextClip(bytes, 900000 + static_cast<int>(bytes));
  const std::int32_t other = CaptureTextClip(100, 900001 + static_cast<int>(bytes));
  dbc::TLEDRATable& clips = program.Main().Store()->TableClips;
  std::vector<double> times;
  for (auto _ : state) {
    for (const std::int32_t index : {other, target}) {
      const Clock::time_point start = Clock::now();
      clips.Locate("Index", classlib::TVariant(index), 0);
      program.Main().ClipFocusChanged();
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  // Every second sample moved to the clip of the size named.
  std::vector<double> to_target;
  for (std::size_t i = 1; i < times.size(); i += 2) to_target.push_back(times[i]);
  const Percentiles result = Of(to_target);
  state.counters["p50_ms"] = result.p50;
  state.counters["p95_ms"] = result.p95;
  state.counters["text_bytes"] = static_cast<double>(program.Main().ClipPanel.MemoRichEdit.Text().size());
}

void BM_FocusChange1KB(benchmark::State& state) { FocusChange(state, 1000); }
BENCHMARK(BM_FocusChange1KB)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_FocusChange200KB(benchmark::State& state) {
  FocusChange(state, 200 * 1000);
  state.counters["goal_ms"] = 30;
}
BENCHMARK(BM_FocusChange200KB)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

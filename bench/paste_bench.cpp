// Pasting from a big clip database on the simulated desktop: a clip whose blob holds 1 MB of
// HTML, fetched among 100,000 generated clips and put on the clipboard (p50 and p95), and a
// paste-stack pop of the generated clips in turn. Each figure is printed beside its goal and
// the ratio.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/message_loop.h"
#include "platform/sim/sim_platform.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"
#include "tools/clip_db_generator/clip_db_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
// The one size for both the HTML text and the length given with its chunk in AddBlobClip, so the
// two can't drift apart: 1 << 20 is 1,048,576 bytes.
constexpr std::int32_t kBlobBytes = 1 << 20;
// Goals: a paste of a 1 MB blob well inside a keystroke's 200 ms; a stack pop as fast.
constexpr double kBlobPasteGoalP95Ms = 50;
constexpr double kStackPopGoalP95Ms = 20;

// The environment variable makes a smaller or larger run possible. atoi gives 0 for text that
// doesn't start with a number, so an unset, empty, zero, negative or wordy value falls back to
// 100,000, while "5000" gives 5,000 and "20k" gives 20.
int ClipCount() {
  const char* text = std::getenv("QVN_PASTE_BENCH_CLIPS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 100000;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the samples by value because it sorts them, leaving the caller's in the order measured.
// The rank is cut down to a whole index: with 40 samples, 0.95 * 39 is 37.05, so index 37, the
// third largest, is returned. There must be at least one sample.
double Percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

// A started main window over the generated database, and the 1 MB blob clip added to it.
class PasteWorld {
 public:
  // The environment and the portable marker must be in place before the main form is built, and
  // the form's own store must exist before the generator fills it. The blob clip comes last, so it
  // joins a table that is already full.
  PasteWorld() {
    // The XDG rules want the runtime folder open to its owner only.
    chmod(runtime_.str().c_str(), 0700);
    environment_.Set("XDG_RUNTIME_DIR", runtime_.str());
    const std::string app_dir = app_.str() + "/";
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the main form gets the folder.
    std::ofstream(app_dir + "ConfigDir.ini") << "PORTABLE\r\n";
    main_ = std::make_unique<mainwindow::TMainForm>(platform_, app_dir, loop_);
    main_->SetMainForm(true);
    options_ = std::make_unique<mainwindow::TOptionsForm>(main_->rsStorage, main_->CaptureBlob);
    main_->NoteOptionsFormCreated(*options_);
    platform_.desktop().RunFor(1200);
    clipgen::GeneratorOptions generator;
    generator.clips = ClipCount();
    const auto made = clipgen::GenerateClipDatabase(*main_->Store(), generator, "");
    std::printf("generator: %d clips\n", made.clips);
    AddBlobClip();
  }

  mainwindow::TMainForm& Main() { return *main_; }
  sim::SimPlatform& Platform() { return platform_; }
  std::int32_t BlobClip() const { return blob_clip_; }

 private:
  // Adds one row whose blob holds a single HTML chunk. PostTableClips comes first so that an edit
  // still pending on the shared table is finished before Append starts a new row.
  void AddBlobClip() {
    capture::KvClipBlob blob(platform_.Formats());
    const std::uint32_t html = platform_.Formats().RegisterFormat("HTML Format");
    std::string data(kBlobBytes, 'h');
    blob.appendChunk(capture::KvClipFormatChunk(html, data.data(), kBlobBytes, ""));
    main_->PostTableClips();
    dbc::TLEDRATable& clips = main_->Store()->TableClips;
    clips.Append();
    clips.FieldByName("ParentId").SetAsInteger(2);
    clips.FieldByName("ClipText").SetAsString("a clip with 1 MB of HTML");
    // Works on the table's current clip, so it has to stand between Append and Post.
    main_->storeClipbBlobInCurrentTableClip(&blob);
    clips.Post();
    // Read once the row is posted, and kept as the key that the paste benchmark hands to
    // PasteClipByIndex.
    blob_clip_ = clips.FieldByName("Index").AsInteger();
  }

  // Members are destroyed in reverse: the options form, which was built from the main form's
  // storage, goes first, then the main form, then the platform and loop it was given, and the
  // folders last.
  testing_support::TempDir app_;
  testing_support::TempDir runtime_;
  testing_support::ScopedEnvironment environment_;
  classlib::MessageLoop loop_;
  sim::SimPlatform platform_{loop_};
  std::unique_ptr<mainwindow::TMainForm> main_;
  std::unique_ptr<mainwindow::TOptionsForm> options_;
  std::int32_t blob_clip_ = -1;
};

// Built on the first call and shared by both benchmarks, so the database is generated once. Each
// benchmark calls this before its loop, which keeps the building out of the samples.
PasteWorld& TheWorld() {
  static PasteWorld world;
  return world;
}

// Here a ratio below 1 means the goal is met: a p95 of 25 ms against a goal of 50 prints 0.50.
void Report(benchmark::State& state, const char* what, const std::vector<double>& samples,
            double goal_p95_ms) {
  const double p50 = Percentile(samples, 0.5);
  const double p95 = Percentile(samples, 0.95);
  state.counters["p50_ms"] = p50;
  state.counters["p95_ms"] = p95;
  std::printf("%s: p50 %.2f ms, p95 %.2f ms; goal p95 %.0f ms; ratio %.2f\n", what, p50, p95,
              goal_p95_ms, p95 / goal_p95_ms);
}

void BM_PasteOneMegabyteBlob(benchmark::State& state) {
  PasteWorld& world = TheWorld();
  std::vector<double> samples;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool pasted =
        world.Main().PasteClipByIndex(world.BlobClip(), false, false, false, "", false);
    // The sample is taken before the checks and the simulated second that follow, so it holds the
    // paste call alone.
    samples.push_back(MillisecondsSince(start));
    state.PauseTiming();
    if (!pasted || world.Platform().desktop().clipboard().Formats().empty()) {
      state.SkipWithError("the blob did not reach the clipboard");
    }
    world.Platform().desktop().RunFor(1000);  // the capture's ignore window passes
    state.ResumeTiming();
  }
  Report(state, "paste of a 1 MB blob among the generated clips", samples, kBlobPasteGoalP95Ms);
}
BENCHMARK(BM_PasteOneMegabyteBlob)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_StackPop(benchmark::State& state) {
  PasteWorld& world = TheWorld();
  // Set once, ahead of the loop, so that the pops carry on from one another instead of each
  // starting at the same clip.
  world.Main().SetStackMarker(1, false);
  std::vector<double> samples;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    world.Main().StackPopAndPaste();
    samples.push_back(MillisecondsSince(start));
    state.PauseTiming();
    world.Platform().desktop().RunFor(1000);
    state.ResumeTiming();
  }
  Report(state, "stack pop", samples, kStackPopGoalP95Ms);
}
// With 100 samples the p95 is index 94 of the sorted times (0.95 * 99 is 94.05), so the five
// slowest pops lie above it.
BENCHMARK(BM_StackPop)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

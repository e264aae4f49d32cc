// Reading a 20-format, 50 MB clipboard into a clip blob and putting it back, on the simulated
// desktop, beside a plain memcpy of the same bytes; and parsing a 20,000-character key script.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "clipboard_workload.h"
#include "capture/push_keys.h"
#include "platform/classlib/message_loop.h"
#include "platform/sim/sim_desktop.h"

namespace {

using bench::BM_Memcpy50MB;
using bench::kClipboardBytes;
using bench::kClipboardFormats;

// Registers the names in the given desktop's own format table, the same table the benchmarks hand
// to the blob, so the ids must be used with that desktop. Each format's bytes all equal its index:
// format 3 is filled with 3.
std::vector<sim::SimClipboard::Entry> TwentyFormats(sim::SimDesktop& desktop) {
  std::vector<sim::SimClipboard::Entry> formats;
  for (std::size_t i = 0; i < kClipboardFormats; ++i) {
    const std::uint32_t id = desktop.formats().RegisterFormat(bench::ClipboardFormatName(i));
    formats.emplace_back(
        id, std::vector<std::uint8_t>(bench::kClipboardFormatBytes, static_cast<std::uint8_t>(i)));
  }
  return formats;
}

BENCHMARK(BM_Memcpy50MB)->Unit(benchmark::kMillisecond);

// Filling the clipboard and building the blob stay outside the timed loop; each iteration stores
// the same contents into the same blob again.
void BM_SimReadClipboard50MB(benchmark::State& state) {
  classlib::MessageLoop loop;
  sim::SimDesktop desktop(loop);
  desktop.clipboard().PutFromOtherProgram(TwentyFormats(desktop));
  desktop.clipboard().SetTrace(nullptr);
  capture::KvClipBlob blob(desktop.formats(), desktop.clipboard());
  for (auto _ : state) {
    blob.storeClipboardContents(false);
    benchmark::DoNotOptimize(blob.getChunkCount());
  }
  bench::SetClipboardBytesProcessed(state);
}
BENCHMARK(BM_SimReadClipboard50MB)->Unit(benchmark::kMillisecond);

void BM_SimRestoreClipboard50MB(benchmark::State& state) {
  classlib::MessageLoop loop;
  sim::SimDesktop desktop(loop);
  desktop.clipboard().PutFromOtherProgram(TwentyFormats(desktop));
  desktop.clipboard().SetTrace(nullptr);
  capture::KvClipBlob blob(desktop.formats(), desktop.clipboard());
  // Filled once before timing, so the loop measures restoring alone.
  blob.storeClipboardContents(false);
  for (auto _ : state) {
    blob.restoreClipboardContents(nullptr, "", -1);
    // Runs inside the timed loop, so messages left waiting by a restore count towards its time and
    // do not pile up across iterations.
    loop.ProcessMessages();
  }
  bench::SetClipboardBytesProcessed(state);
}
BENCHMARK(BM_SimRestoreClipboard50MB)->Unit(benchmark::kMillisecond);

void BM_KeyScript20000Characters(benchmark::State& state) {
  std::string script;
  while (script.size() < 20000) script += "+abc^{HOME}{ENTER 2}%(xy){hello 2}~{\\0169}";
  // The pattern is 42 characters, so 477 copies make 20,034; the cut leaves exactly the 20,000
  // that the item count below multiplies by.
  script.resize(20000);
  classlib::MessageLoop loop;
  sim::SimDesktop desktop(loop);
  desktop.keyboard().SetTrace(nullptr);
  const auto window = desktop.windows().AddWindow({"Target", "T", 1});
  desktop.windows().SetForegroundWindow(window);
  capture::TPushKeys push_keys(desktop.keyboard(), desktop.windows(), loop);
  for (auto _ : state) {
    // Without this the event list could grow with each iteration, and the size read below would
    // cover more than one push.
    desktop.keyboard().ClearEvents();
    push_keys.Push(script);
    benchmark::DoNotOptimize(desktop.keyboard().InjectedEvents().size());
  }
  // Items are script characters, so the reported rate is characters per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 20000);
}
BENCHMARK(BM_KeyScript20000Characters)->Unit(benchmark::kMillisecond);

}  // namespace

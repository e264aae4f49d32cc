// The X11 half of the clipboard benchmark, on an Xvfb display of its own: reading a 20-format,
// 50 MB clipboard into a clip blob, and a restored blob read back target by target by xclip
// (one xclip process per target, its start-up included), each in MB/s beside a plain memcpy of
// the same bytes. This program serves the read side itself, as a child run with
// "--serve-clipboard <display>", so the 20 formats come from another X client.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "capture/clip_blob.h"
#include "clipboard_workload.h"
#include "counter_reporter.h"
#include "platform/classlib/message_loop.h"
#include "platform/sim/clipboard_format_registry_sim.h"
#include "platform/x11/xclip_runner.h"
#include "platform/x11/xvfb_server.h"
#include "platform/x11/x11_clipboard.h"

extern char** environ;

namespace {

using bench::BM_Memcpy50MB;
using bench::ClipboardFormatName;
using bench::kClipboardFormatBytes;
using bench::kClipboardFormats;

// The pattern is shifted by the format's index so that formats differ: format 0 starts 0, 7, 14
// and format 1 starts 1, 8, 15, each value cut to eight bits. The serving child and the restored
// blob both take their data from here.
std::vector<std::uint8_t> FormatBytes(std::size_t i) {
  std::vector<std::uint8_t> bytes(kClipboardFormatBytes);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    bytes[at] = static_cast<std::uint8_t>(at * 7 + i);
  }
  return bytes;
}

// The child: owns CLIPBOARD with the 20 formats and serves them until its standard input ends.
int ServeClipboard(const std::string& display) {
  classlib::MessageLoop loop;
  sim::ClipboardFormatRegistrySim registry;
  x11::X11Clipboard clipboard(display, registry, loop);
  // A failure here or below ends the child before it prints "ready"; the parent then reads the end
  // of the pipe and throws.
  if (!clipboard.Open(desktop::kNoWindow) || !clipboard.Empty()) return 1;
  for (std::size_t i = 0; i < kClipboardFormats; ++i) {
    const std::uint32_t format = registry.RegisterFormat(ClipboardFormatName(i));
    if (!clipboard.SetData(format, FormatBytes(i))) return 1;
  }
  if (!clipboard.Close()) return 1;
  // Printed only after the clipboard is filled and closed, because the parent starts reading it on
  // this word. Standard output is a pipe here and therefore buffered, so without the flush the
  // parent would wait forever.
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // The wait of at most 1 ms keeps X requests served while the input is quiet. A closed pipe
    // also makes poll return above 0, and read then gives 0, which ends the child; a byte that
    // does arrive is dropped.
    if (poll(&input, 1, 1) > 0) {
      char byte;
      if (read(STDIN_FILENO, &byte, 1) <= 0) return 0;
    }
    clipboard.ProcessEvents();
  }
}

// One Xvfb for the whole program, when Xvfb is installed.
testing_support::XvfbServer* Display() {
  // The initializer runs on the first call only, and a null result is kept too, so without Xvfb
  // each X11 benchmark skips itself.
  static std::unique_ptr<testing_support::XvfbServer> server = [] {
    const auto program = testing_support::XvfbServer::FindProgram();
    return program ? std::make_unique<testing_support::XvfbServer>(*program) : nullptr;
  }();
  return server.get();
}

// This program run again as the serving child; ends it when destroyed.
class ServingChild {
 public:
  // Returns only once the child has reported that it owns the clipboard, so a benchmark can read
  // straight after construction.
  explicit ServingChild(const std::string& display) {
    int to_child[2];
    int from_child[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 stay
    // open. If the child inherited the write end of its own input, it would never see that input
    // end.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    std::string self = "/proc/self/exe";
    std::string mode = "--serve-clipboard";
    std::string where = display;
    // argv wants writable characters, hence the strings above. The three entries match the argc ==
    // 3 test in main.
    char* argv[] = {self.data(), mode.data(), where.data(), nullptr};
    const int spawned = posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    // The parent must drop its copy of the write end, or the read below would never see the end of
    // the pipe when the child dies early.
    close(from_child[1]);
    input_ = to_child[1];
    if (spawned != 0) {
      close(from_child[0]);
      throw std::runtime_error("posix_spawn failed");
    }
    char line[16] = {};
    // Reads at most 15 of the 16 zeroed bytes, so the line stays terminated.
    const ssize_t got = read(from_child[0], line, sizeof line - 1);
    close(from_child[0]);
    if (got <= 0 || std::strncmp(line, "ready", 5) != 0) {
      throw std::runtime_error("the serving child did not start");
    }
  }
  ~ServingChild() {
    // Closing the pipe is what tells the child to stop, so it has to come before the wait; the
    // other way round both processes would wait for each other.
    close(input_);
    waitpid(pid_, nullptr, 0);
  }
  // A copy would close the same descriptor and wait for the same process a second time.
  ServingChild(const ServingChild&) = delete;
  ServingChild& operator=(const ServingChild&) = delete;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

// The baseline that main divides the other rates by.
BENCHMARK(BM_Memcpy50MB)->Unit(benchmark::kMillisecond);

void BM_X11ReadClipboard50MB(benchmark::State& state) {
  if (Display() == nullptr) return state.SkipWithError("Xvfb is not installed");
  // Started before the loop, so neither the spawn nor the filling of the clipboard is timed.
  ServingChild child(Display()->display_name());
  classlib::MessageLoop loop;
  sim::ClipboardFormatRegistrySim registry;
  x11::X11Clipboard clipboard(Display()->display_name(), registry, loop);
  capture::KvClipBlob blob(registry, clipboard);
  for (auto _ : state) {
    blob.storeClipboardContents(false);
    // Checked in each round, so a partial read ends in an error and not in a rate for bytes that
    // were never read.
    if (blob.getChunkCount() != static_cast<std::int32_t>(kClipboardFormats)) {
      return state.SkipWithError("not every format was read");
    }
  }
  bench::SetClipboardBytesProcessed(state);
}
// Much of the work happens in other processes. Rates based on this process's CPU time would leave
// that out and come out too high.
BENCHMARK(BM_X11ReadClipboard50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_X11RestoredBlobReadByXclip50MB(benchmark::State& state) {
  if (Display() == nullptr) return state.SkipWithError("Xvfb is not installed");
  if (!testing_support::FindXclip()) return state.SkipWithError("xclip is not installed");
  classlib::MessageLoop loop;
  sim::ClipboardFormatRegistrySim registry;
  x11::X11Clipboard clipboard(Display()->display_name(), registry, loop);
  capture::KvClipBlob blob(registry, clipboard);
  // The blob is filled once outside the timed loop; each round restores it and reads it back.
  for (std::size_t i = 0; i < kClipboardFormats; ++i) {
    const std::vector<std::uint8_t> bytes = FormatBytes(i);
    blob.appendChunk(capture::KvClipFormatChunk(registry.RegisterFormat(ClipboardFormatName(i)),
                                                reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::int32_t>(bytes.size()), ""));
  }
  for (auto _ : state) {
    if (!blob.restoreClipboardContents(nullptr, "", -1)) {
      return state.SkipWithError("the blob was not restored");
    }
    for (std::size_t i = 0; i < kClipboardFormats; ++i) {
      const auto result = testing_support::RunXclip(
          Display()->display_name(),
          {"-selection", "clipboard", "-t", ClipboardFormatName(i), "-o"}, "",
          [&clipboard] { clipboard.ProcessEvents(); });
      // Only the exit code and the length are compared, not the bytes.
      if (result.exit_code != 0 || result.output.size() != kClipboardFormatBytes) {
        return state.SkipWithError("xclip did not read a format whole");
      }
    }
  }
  bench::SetClipboardBytesProcessed(state);
}
BENCHMARK(BM_X11RestoredBlobReadByXclip50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Tested before anything else so that the child serves the clipboard and does not run the
  // benchmarks again.
  if (argc == 3 && std::string(argv[1]) == "--serve-clipboard") return ServeClipboard(argv[2]);
  return bench::RunAndSummarise(argc, argv, [](const bench::CounterReporter& report) {
    const auto memcpy_rate = report.Counter("BM_Memcpy50MB", "bytes_per_second");
    // Without a baseline, for example when a filter left it out, there is nothing to divide by and
    // no summary is printed.
    if (!memcpy_rate || *memcpy_rate <= 0) return;
    const std::pair<const char*, const char*> rows[] = {
        {"X11 read into a blob", "BM_X11ReadClipboard50MB"},
        {"restored, read by xclip", "BM_X11RestoredBlobReadByXclip50MB"}};
    for (const auto& [label, name] : rows) {
      if (const auto rate = report.Counter(name, "bytes_per_second")) {
        // MB means 10^6 bytes here. A read at 500 MB/s beside a memcpy at 10000 MB/s prints a
        // ratio of 0.0500.
        std::printf("%-24s %8.1f MB/s   memcpy %8.0f MB/s   ratio %.4f\n", label, *rate / 1e6,
                    *memcpy_rate / 1e6, *rate / *memcpy_rate);
      }
    }
  });
}

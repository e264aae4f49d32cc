// A backup of the generator's 100,000-clip database (both tables into one compressed file) and
// its restore, beside `tar | gzip -6` of the same database folder and its unpacking: time and
// size of each, with the ratio (ours over the peer's). Goal: within 1.5x of the peer's time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clipstore/clip_store.h"
#include "support/temp_dir.h"
#include "tools/clip_db_generator/clip_db_generator.h"
#include "tools/clip_db_generator/quiet_host.h"

// POSIX leaves this declaration to the program; RunPipeline passes it on so that the children get
// this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// QVN_BACKUP_BENCH_CLIPS makes a smaller database for a quick check of the benchmark itself.
int ClipCount() {
  // atoi gives 0 for text that is no number, so an unset variable, "abc", "0" and "-5" all mean
  // 100000, while "500" means 500.
  const char* text = std::getenv("QVN_BACKUP_BENCH_CLIPS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 100000;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The restore's file dialog answers with the backup the benchmark made.
class BenchHost : public clipgen::QuietHost {
 public:
  // The text stays empty until a backup has been made, which is how BM_Restore knows that it must
  // make one first.
  std::optional<std::string> ChooseBackupFile(const std::string&) override { return backup; }
  std::string OptionText(const std::string&) const override { return "Backups"; }
  std::string backup;
};

// Runs the programs as a pipeline (each one's output into the next), the first reading
// input_path and the last writing output_path; throws unless every one exits with 0.
void RunPipeline(const std::vector<std::vector<std::string>>& programs,
                 const std::string& input_path, const std::string& output_path) {
  std::vector<pid_t> children;
  // Close-on-exec keeps these descriptors out of the children, except for the copies that dup2
  // places on standard input and output, which lose the flag. A stray write end in a child would
  // keep the pipe's reader from seeing end of file.
  int in_fd = ::open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in_fd < 0) throw std::runtime_error("cannot open " + input_path);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    int out_fd = -1;
    int next_in = -1;
    // With tar and gzip, pass 0 writes into a new pipe and keeps its read end for pass 1, which
    // then writes the output file.
    if (i + 1 < programs.size()) {
      int pipe_fds[2];
      if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
      out_fd = pipe_fds[1];
      next_in = pipe_fds[0];
    } else {
      out_fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (out_fd < 0) throw std::runtime_error("cannot write " + output_path);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    // argv holds pointers into this copy, so it must stay alive and unchanged until the spawn has
    // returned.
    std::vector<std::string> args = programs[i];
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The result is an error number, with 0 for success; errno is not the place to look.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // After the spawn the parent gives up its own two descriptors. If it kept a pipe's write end,
    // the reading program would never get end of file and the waits below would not return.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_fd);
    ::close(out_fd);
    if (spawned != 0) throw std::runtime_error("cannot start " + programs[i][0]);
    children.push_back(pid);
    in_fd = next_in;
  }
  // Waiting starts only once all the programs run: a pipe holds a limited amount, so a writer
  // without a running reader would block.
  for (const pid_t pid : children) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal counts as failed too, since WIFEXITED is false for it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("a step failed");
  }
}

// The generated database and its store, made once for every benchmark.
class World {
 public:
  World() {
    // The trailing slash matters, because folder names are appended to this text directly.
    config_ = folder_ / "config/";
    fs::create_directories(config_ + "Database");
    fs::create_directories(config_ + "Backups");
    fs::create_directories(folder_ / "private");
    store_ = std::make_unique<clipstore::ClipStore>(host_, folder_ / "private/");
    store_->DatabaseInitialize(config_);
    clipgen::GeneratorOptions options;
    options.clips = ClipCount();
    const clipgen::GeneratedDatabase made = clipgen::GenerateClipDatabase(*store_, options, "");
    // Flushes come before the size is taken, and before tar reads the folder's files without going
    // through the store.
    store_->FlushClipTable();
    store_->TableGroups.FlushBuffers();
    std::printf("database: %d clips, %.1f MB in the database folder\n", made.clips,
                static_cast<double>(FolderBytes(DatabaseFolder())) / 1e6);
  }

  clipstore::ClipStore& Store() { return *store_; }
  BenchHost& Host() { return host_; }
  std::string DatabaseFolder() const { return config_ + "Database"; }
  std::string Scratch(const std::string& name) const { return folder_ / name; }

  static std::uintmax_t FolderBytes(const std::string& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) bytes += entry.file_size();
    }
    return bytes;
  }

  // The figures of the last run of each side, for the ratio lines.
  double backup_ms = 0, restore_ms = 0, tar_ms = 0, untar_ms = 0;
  // Zero means that a side has not run yet; PrintRatios relies on it.
  std::uintmax_t backup_bytes = 0, tar_bytes = 0;

 private:
  // Members are destroyed in reverse order, so the store goes before the host it was given and the
  // folder that holds its files.
  testing_support::TempDir folder_;
  std::string config_;
  BenchHost host_;
  std::unique_ptr<clipstore::ClipStore> store_;
};

// Built on the first call, which each benchmark makes before its timed loop, so generating the
// database is not measured.
World& TheWorld() {
  static World world;
  return world;
}

// Prints a line only when both sides of a pair have run, so a filtered run leaves it out. Times of
// 1500 ms and 1000 ms give 1.50, just at the goal; below 1 ours is faster.
void PrintRatios(const World& world) {
  if (world.backup_ms > 0 && world.tar_ms > 0) {
    std::printf("backup:  %.0f ms, %.1f MB   tar|gzip -6: %.0f ms, %.1f MB   time ratio %.2f, "
                "size ratio %.2f\n",
                world.backup_ms, static_cast<double>(world.backup_bytes) / 1e6, world.tar_ms,
                static_cast<double>(world.tar_bytes) / 1e6, world.backup_ms / world.tar_ms,
                static_cast<double>(world.backup_bytes) / static_cast<double>(world.tar_bytes));
  }
  if (world.restore_ms > 0 && world.untar_ms > 0) {
    std::printf("restore: %.0f ms   gunzip|tar -x: %.0f ms   time ratio %.2f\n", world.restore_ms,
                world.untar_ms, world.restore_ms / world.untar_ms);
  }
}

void BM_Backup(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    std::string path;
    const Clock::time_point start = Clock::now();
    if (!world.Store().DoBackupMove(path)) state.SkipWithError("backup failed");
    // Taken before the file size is read, so that only the backup itself counts.
    world.backup_ms = MillisecondsSince(start);
    world.backup_bytes = fs::file_size(path);
    // Hands the new file to the restore, whose file dialog answers with it.
    world.Host().backup = path;
  }
  state.counters["bytes"] = static_cast<double>(world.backup_bytes);
}
// One pass per benchmark, and the library runs them in the order registered: each peer follows its
// counterpart, so the ratios are ready when the peer ends.
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TarGzip(benchmark::State& state) {
  World& world = TheWorld();
  const std::string archive = world.Scratch("database.tar.gz");
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // -C makes the stored paths relative to the database folder, so the archive can be unpacked
    // anywhere. tar takes no input here, hence /dev/null.
    RunPipeline({{"tar", "-C", world.DatabaseFolder(), "-cf", "-", "."}, {"gzip", "-6"}},
                "/dev/null", archive);
    world.tar_ms = MillisecondsSince(start);
    world.tar_bytes = fs::file_size(archive);
  }
  state.counters["bytes"] = static_cast<double>(world.tar_bytes);
  PrintRatios(world);
}
BENCHMARK(BM_TarGzip)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Restore(benchmark::State& state) {
  World& world = TheWorld();
  // When a filter left BM_Backup out, a backup is made here, outside the timed loop.
  if (world.Host().backup.empty()) {
    std::string path;
    world.Store().DoBackupMove(path);
    world.Host().backup = path;
  }
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!world.Store().DoRestore()) state.SkipWithError("restore failed");
    world.restore_ms = MillisecondsSince(start);
  }
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GunzipTar(benchmark::State& state) {
  World& world = TheWorld();
  const std::string archive = world.Scratch("database.tar.gz");
  // Likewise, the archive is made untimed when BM_TarGzip has not run.
  if (!fs::exists(archive)) {
    RunPipeline({{"tar", "-C", world.DatabaseFolder(), "-cf", "-", "."}, {"gzip", "-6"}},
                "/dev/null", archive);
  }
  const std::string target = world.Scratch("unpacked");
  for (auto _ : state) {
    // Clearing the folder comes before the start time, so untar_ms leaves it out; the library's
    // own time for the pass still includes it.
    fs::remove_all(target);
    fs::create_directories(target);
    const Clock::time_point start = Clock::now();
    // tar writes its files under the target folder, so the pipeline's own output has nothing to
    // keep.
    RunPipeline({{"gzip", "-dc"}, {"tar", "-C", target, "-xf", "-"}}, archive, "/dev/null");
    world.untar_ms = MillisecondsSince(start);
  }
  PrintRatios(world);
}
BENCHMARK(BM_GunzipTar)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// A second process for the engine's sharing and lock tests. It reads one command per line from
// standard input and answers each with one line on standard output:
//   open <exclusive 0|1> <read-only 0|1> <path>  -> "ok" | "fail <engine code>"
//   create <path>                                -> "ok" | "fail <engine code>"
//   lock <offset> <length>                       -> "1" | "0"
//   unlock <offset> <length>                     -> "1" | "0"
//   close                                        -> "ok"
//   at <monotonic ns> <command>                  -> the command's answer, run no earlier than
//                                                   that CLOCK_MONOTONIC time (the same in
//                                                   every process), so helpers can race
//   fsize <bytes> <command>                      -> the command's answer, run with files
//                                                   limited to that size (RLIMIT_FSIZE; an
//                                                   overlong write fails with EFBIG)
//   user <uid> <gid>                             -> "ok" | "fail <errno>": from now on this
//                                                   process runs as that user (needs root)
// and the table-lock commands of table_lock_commands.h, the record writes of
// record_write_commands.h, the shared reads of shared_read_commands.h.
// End of input ends it; its handle closes with the process.
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "dbengine/core/base/os_error_code.h"
#include "dbengine/core/files/os_file_primitives.h"
#include "record_write_commands.h"
#include "shared_read_commands.h"
#include "table_lock_commands.h"

namespace {

std::string Failure() { return "fail " + std::to_string(dbe::OSErrorToEngineCode()); }

std::string Run(const std::string& line, dbe::OSFileHandle& handle);

std::string Rest(std::istream& in) {
  std::string rest;
  std::getline(in >> std::ws, rest);
  return rest;
}

std::string RunAt(std::istream& in, dbe::OSFileHandle& handle) {
  long long ns = 0;
  in >> ns;
  // Asleep until shortly before, then spinning: a wake-up from sleep comes tens of
  // microseconds late, by a different amount in every process.
  const long long wake = ns - 200000;
  const timespec when{static_cast<time_t>(wake / 1000000000), static_cast<long>(wake % 1000000000)};
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
  }
  for (timespec now{}; ::clock_gettime(CLOCK_MONOTONIC, &now) == 0 &&
                       now.tv_sec * 1000000000LL + now.tv_nsec < ns;) {
  }
  return Run(Rest(in), handle);
}

std::string RunLimited(std::istream& in, dbe::OSFileHandle& handle) {
  rlim_t bytes = 0;
  in >> bytes;
  rlimit before{};
  ::getrlimit(RLIMIT_FSIZE, &before);
  rlimit limited = before;
  limited.rlim_cur = bytes;
  ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
  ::setrlimit(RLIMIT_FSIZE, &limited);
  const std::string answer = Run(Rest(in), handle);
  ::setrlimit(RLIMIT_FSIZE, &before);
  return answer;
}

std::string BecomeUser(std::istream& in) {
  uid_t uid = 0;
  gid_t gid = 0;
  in >> uid >> gid;
  if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
    return "fail " + std::to_string(errno);
  }
  // Changing users makes the process undumpable, which would keep the leak checker from
  // inspecting it at exit.
  ::prctl(PR_SET_DUMPABLE, 1);
  return "ok";
}

std::string Run(const std::string& line, dbe::OSFileHandle& handle) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  if (command == "at") return RunAt(in, handle);
  if (command == "fsize") return RunLimited(in, handle);
  if (command == "user") return BecomeUser(in);
  if (command == "open" || command == "create") {
    int exclusive = 0, read_only = 0;
    if (command == "open") in >> exclusive >> read_only;
    std::string path;
    std::getline(in >> std::ws, path);
    handle = command == "open"
                 ? dbe::OpenFileHandle(path, read_only != 0, exclusive != 0, false, false)
                 : dbe::CreateFileHandle(path, false, false);
    return handle.IsOpen() ? "ok" : Failure();
  }
  if (command == "lock" || command == "unlock") {
    std::int64_t offset = 0, length = 0;
    in >> offset >> length;
    const bool done = command == "lock" ? dbe::LockFileRegion(handle, offset, length)
                                        : dbe::UnlockFileRegion(handle, offset, length);
    return done ? "1" : "0";
  }
  if (auto answer = testing_support::RunTableLockCommand(command, in)) return *answer;
  if (auto answer = testing_support::RunRecordWriteCommand(command, in)) return *answer;
  if (auto answer = testing_support::RunSharedReadCommand(command, in)) return *answer;
  if (command == "close") {
    dbe::CloseFileHandle(handle);
    return "ok";
  }
  return "unknown";
}

}  // namespace

int main() {
  dbe::OSFileHandle handle;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << Run(line, handle) << std::endl;  // flushed: the test waits for every answer
  }
  return 0;
}

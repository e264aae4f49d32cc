// A second process for the engine's sharing and lock tests. It reads one command per line from
// standard input and answers each with one line on standard output:
//   open <exclusive 0|1> <read-only 0|1> <path>  -> "ok" | "fail <engine code>"
//   create <path>                                -> "ok" | "fail <engine code>"
//   lock <offset> <length>                       -> "1" | "0"
//   unlock <offset> <length>                     -> "1" | "0"
//   close                                        -> "ok"
// and the table-lock commands of table_lock_commands.h.
// End of input ends it; its handle closes with the process.
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "dbengine/core/base/os_error_code.h"
#include "dbengine/core/files/os_file_primitives.h"
#include "table_lock_commands.h"

namespace {

std::string Failure() { return "fail " + std::to_string(dbe::OSErrorToEngineCode()); }

std::string Run(const std::string& line, dbe::OSFileHandle& handle) {
  std::istringstream in(line);
  std::string command;
  in >> command;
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

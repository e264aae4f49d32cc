// Instructions counted by callgrind in one run of this program as a child: collection only
// inside one function (with what it calls), the count read from callgrind's output file. Used
// where the kernel offers no instruction counter to the process itself.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"

namespace bench_support {

// Whether valgrind is on PATH.
inline bool CallgrindAvailable() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && ::access((folder + "/valgrind").c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The instructions run inside the function (a callgrind pattern, '*' allowed) when this program
// runs with args; none when the run or its output fails. out_file: where callgrind writes.
inline std::optional<std::int64_t> CallgrindInstructions(const std::string& function,
                                                         const std::vector<std::string>& args,
                                                         const std::string& out_file) {
  std::vector<std::string> all{"-q", "--tool=callgrind", "--collect-atstart=no",
                               "--toggle-collect=" + function, "--callgrind-out-file=" + out_file,
                               std::filesystem::read_symlink("/proc/self/exe").string()};
  all.insert(all.end(), args.begin(), args.end());
  try {
    RunProgram("valgrind", all);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::ifstream out(out_file);
  std::optional<std::int64_t> total;
  for (std::string line; std::getline(out, line);) {
    // The first event is Ir, the instructions.
    for (const std::string label : {"totals: ", "summary: "}) {
      if (line.rfind(label, 0) == 0) total = std::stoll(line.substr(label.size()));
    }
  }
  std::filesystem::remove(out_file);
  return total;
}

}  // namespace bench_support

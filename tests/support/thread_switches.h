// How often a process's main thread has stopped running: its voluntary and forced context
// switches so far, as the kernel counts them. A thread that sleeps until something happens adds
// one each time it wakes, so the count over a quiet span counts its wake-ups.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace testing_support {

// Nothing when the process is gone or the kernel does not say.
inline std::optional<std::uint64_t> MainThreadSwitches(pid_t pid) {
  const std::string pid_text = std::to_string(pid);
  std::ifstream status("/proc/" + pid_text + "/task/" + pid_text + "/status");
  std::string line;
  std::uint64_t total = 0;
  int found = 0;
  while (std::getline(status, line)) {
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      if (line.rfind(key, 0) == 0) {
        total += std::stoull(line.substr(std::string(key).size()));
        ++found;
      }
    }
  }
  if (found != 2) return std::nullopt;
  return total;
}

}  // namespace testing_support

// The calling thread's CPU time (user and system) in milliseconds: a figure that other work on
// a loaded machine moves far less than wall-clock time.
#pragma once

#include <time.h>

namespace bench {

inline double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace bench

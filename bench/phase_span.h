// The part of a phase whose instructions count: its reads, after the table is open and before
// it closes. A profiler run collects only inside PhaseSpan::Run (kPhaseSpanFunction names it),
// so that start-up, opening and exit stay out of the count.
#pragma once

#include <functional>

namespace bench {

inline constexpr const char* kPhaseSpanFunction = "bench::PhaseSpan::Run*";

class PhaseSpan {
 public:
  // Not inlined: the profiler toggles its collection on this function's entry and exit.
  [[gnu::noinline]] void Run(const std::function<void()>& body) { body(); }
};

}  // namespace bench

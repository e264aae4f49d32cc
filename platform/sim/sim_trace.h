// What the simulated desktop was asked to do, one line per event with the virtual time since
// the trace began, for tests to compare with golden text. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class VirtualClock;

class SimTrace {
 public:
  explicit SimTrace(const VirtualClock& clock);

  // "<ms> <event>", the time in milliseconds since the trace began.
  void Add(const std::string& event);
  // Drops the lines and starts the times from now.
  void Clear();
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines, each ended by a line feed.
  std::string Text() const;

 private:
  const VirtualClock& clock_;
  std::uint64_t start_ms_;
  std::vector<std::string> lines_;
};

}  // namespace sim

/*
 * Stamps events with virtual time counted from construction or the last Clear.
 */
#include "platform/sim/sim_trace.h"

#include "platform/sim/virtual_clock.h"

namespace sim {

SimTrace::SimTrace(const VirtualClock& clock) : clock_(clock), start_ms_(clock.ElapsedMs()) {}

void SimTrace::Add(const std::string& event) {
  // With start_ms_ at 500 and the clock at 620, "beep" becomes "120 beep".
  lines_.push_back(std::to_string(clock_.ElapsedMs() - start_ms_) + " " + event);
}

void SimTrace::Clear() {
  lines_.clear();
  start_ms_ = clock_.ElapsedMs();
}

std::string SimTrace::Text() const {
  std::string text;
  for (const std::string& line : lines_) text.append(line).append("\n");
  return text;
}

}  // namespace sim

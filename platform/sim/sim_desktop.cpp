/*
 * Connects clipboard and keyboard to the trace, declared before them so it outlives them.
 */
#include "platform/sim/sim_desktop.h"

namespace sim {

SimDesktop::SimDesktop(classlib::MessageLoop& loop)
    : loop_(loop), clock_override_(clock_), trace_(clock_), clipboard_(loop) {
  clipboard_.SetTrace(&trace_);
  keyboard_.SetTrace(&trace_);
}

}  // namespace sim

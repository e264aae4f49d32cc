/*
 * Turns termination signals into the form's quit request: the loop watches the signal descriptor,
 * and its callback passes each pending signal's name on as the reason.
 */
#include "mainwindow/lifecycle/termination_watch.h"

#include <csignal>
#include <string>

#include "mainwindow/form/main_form.h"

namespace mainwindow {
namespace {

std::string SignalName(int signal_number) {
  switch (signal_number) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "signal " + std::to_string(signal_number);
  }
}

}  // namespace

TTerminationWatch::TTerminationWatch(TMainForm& form, classlib::MessageLoop& loop)
    : form_(form), loop_(loop) {
  loop_.WatchDescriptor(signals_.ReadFd(), [this] { OnSignalPending(); });
}

// This body runs before signals_ is destroyed, so the loop drops the descriptor while its owner
// still exists.
TTerminationWatch::~TTerminationWatch() { loop_.UnwatchDescriptor(signals_.ReadFd()); }

void TTerminationWatch::OnSignalPending() {
  while (const auto signal_number = signals_.TakeSignal()) {
    form_.RequestQuit(SignalName(*signal_number));
  }
}

}  // namespace mainwindow

// Ends the main window the orderly way (settings, words and the log's closing banner written)
// when the process is asked to end by a signal: the handler only writes a byte, which the
// window's loop reads on its own thread and turns into the window's quit request. While the
// watch lives, SIGTERM, SIGHUP and SIGINT are caught.
#pragma once

#include "platform/classlib/message_loop.h"
#include "platform/os/termination_signals.h"

namespace mainwindow {

class TMainForm;

class TTerminationWatch {
 public:
  // Requires: the form and the loop outlive the watch.
  TTerminationWatch(TMainForm& form, classlib::MessageLoop& loop);
  ~TTerminationWatch();
  TTerminationWatch(const TTerminationWatch&) = delete;
  TTerminationWatch& operator=(const TTerminationWatch&) = delete;

 private:
  void OnSignalPending();

  TMainForm& form_;
  classlib::MessageLoop& loop_;
  os::TerminationSignals signals_;
};

}  // namespace mainwindow

// The signals that ask a program to end (SIGTERM from a logout or kill, SIGHUP when its
// terminal or session goes, SIGINT from Ctrl+C) turned into bytes on a pipe, so the program's
// own loop can end it the orderly way. The handler only writes the signal's number; everything
// else happens on the loop's thread. One object at a time per process; the handlers it
// replaced come back when it is destroyed.
#pragma once

#include <csignal>
#include <optional>

#include "platform/os/file_descriptor.h"

namespace os {

class TerminationSignals {
 public:
  // Throws std::system_error when the pipe or a handler cannot be made, and std::logic_error
  // when another object already catches them.
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Readable once a signal arrived: the descriptor to watch.
  int ReadFd() const { return read_end_.Get(); }
  // The number of a signal that arrived and was not taken yet; nothing when none waits.
  // Never blocks.
  std::optional<int> TakeSignal();

 private:
  FileDescriptor read_end_;
  FileDescriptor write_end_;
  struct sigaction previous_[3]{};
};

}  // namespace os

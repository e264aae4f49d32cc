// Starts the lock helper program as a second process and talks to it line by line through
// a socket pair, so that tests synchronise on its answers instead of on time. The helper's
// standard error is kept: a helper that exits other than cleanly (a status other than 0, or a
// sanitizer report) fails the test that ran it.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/os/file_descriptor.h"

namespace testing_support {

class HelperProcess {
 public:
  HelperProcess();  // throws std::runtime_error when the program cannot be started
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // Sends one command and returns its answer line (empty when the helper is gone).
  std::string Ask(const std::string& command);
  // The two halves of Ask, for commands that several helpers run at once.
  void Send(const std::string& command);
  std::string Receive();

  // Lets the helper end without waiting for it (Quit still checks how it ended).
  void EndInput();
  // Ends the helper at once with SIGKILL, as a crash would, and waits for it; what it wrote
  // before can still be received.
  void Kill();
  // Ends the helper and waits until it has exited: its files are closed by then. A helper
  // that did not exit cleanly adds a test failure showing its status and standard error.
  void Quit();

 private:
  pid_t pid_ = -1;
  os::FileDescriptor channel_;
  os::FileDescriptor errors_;  // the helper's standard error, read back after it exits
  std::string pending_;
};

}  // namespace testing_support

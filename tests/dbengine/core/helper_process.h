// Starts the lock helper program as a second process and talks to it line by line through
// a socket pair, so that tests synchronise on its answers instead of on time.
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

  // Ends the helper and waits until it has exited: its files are closed by then.
  void Quit();

 private:
  pid_t pid_ = -1;
  os::FileDescriptor channel_;
  std::string pending_;
};

}  // namespace testing_support

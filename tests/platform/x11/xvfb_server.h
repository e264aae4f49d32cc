// An Xvfb server of the test's own on a free display (Xvfb picks it and reports it through
// -displayfd). Tests of the X11 backend skip when Xvfb is not installed.
#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace testing_support {

class XvfbServer {
 public:
  // The Xvfb program on PATH; nothing when it is not installed.
  static std::optional<std::string> FindProgram();

  // Starts the server and waits until it accepts clients. Throws std::runtime_error when it
  // does not start.
  explicit XvfbServer(const std::string& program);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":<number>"
  const std::string& display_name() const { return display_name_; }

 private:
  pid_t pid_ = -1;
  std::string display_name_;
};

}  // namespace testing_support

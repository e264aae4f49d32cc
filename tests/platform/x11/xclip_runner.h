// Runs xclip against the test's display, feeding it input and collecting its output, while
// the caller's pump keeps our own client answering selection requests. Tests skip when xclip
// is not installed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct XclipResult {
  int exit_code = -1;
  std::string output;
};

// The xclip program on PATH; nothing when it is not installed.
std::optional<std::string> FindXclip();

// Runs xclip with the arguments (after the program name) and DISPLAY set; input goes to its
// standard input. pump runs every few milliseconds until xclip has ended. Gives up after 20 s.
XclipResult RunXclip(const std::string& display, const std::vector<std::string>& arguments,
                     const std::string& input, const std::function<void()>& pump);

}  // namespace testing_support

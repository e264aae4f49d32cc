// The command line Qt starts with: the program's arguments, and the X11 platform chosen
// unless the user chose one (QT_QPA_PLATFORM or a -platform argument). The clipboard,
// hotkeys and front-window code talk to the X display, so Qt's windows must live there too,
// also in a Wayland session where Qt would pick Wayland by itself. Owns the texts: Qt keeps
// the count and the array for its life.
#pragma once

#include <string>
#include <vector>

namespace qtview {

class QtStartArguments {
 public:
  // forced_platform: the value of QT_QPA_PLATFORM, null when unset (empty counts as unset,
  // as Qt reads it).
  QtStartArguments(int argc, const char* const* argv, const char* forced_platform);
  QtStartArguments(const QtStartArguments&) = delete;
  QtStartArguments& operator=(const QtStartArguments&) = delete;

  const std::vector<std::string>& Texts() const { return texts_; }
  int& Count() { return count_; }
  // Null-terminated, as main's.
  char** Values() { return values_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> values_;
  int count_ = 0;
};

}  // namespace qtview

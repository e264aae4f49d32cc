// The mouse of an X display driven through the XTest extension: moves to screen positions and
// presses or releases buttons as a person would. Tests use it to drag and click in views. GUI
// thread of its user; this header keeps Xlib to the backend.
#pragma once

#include <memory>
#include <string>

namespace x11 {

class X11Pointer {
 public:
  // X numbers the wheel's steps as buttons: a press and release of 4 or 5 is one notch.
  enum class Button { kLeft = 1, kMiddle = 2, kRight = 3, kWheelUp = 4, kWheelDown = 5 };

  // An empty name means $DISPLAY. Throws std::runtime_error when the display cannot be opened
  // or lacks the XTest extension.
  explicit X11Pointer(const std::string& display_name = "");
  ~X11Pointer();
  X11Pointer(const X11Pointer&) = delete;
  X11Pointer& operator=(const X11Pointer&) = delete;

  // Each call reaches the server before it returns.
  void MoveTo(int x, int y);
  void Press(Button button);
  void Release(Button button);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace x11

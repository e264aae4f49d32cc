// The program's last words when the X display goes away. Once the connection breaks, Xlib (its
// I/O error handler) and Qt's xcb plugin (right after its warning that the connection broke)
// each end the process with status 1 from inside their own calls, before any handler of the
// program could save. While a watch lives, the first of them runs the farewell on the GUI
// thread instead (what the program saves without the display) and then ends the process with
// kDisplayLostStatus and one line on standard error. GUI thread; one watch at a time.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include <QtGlobal>

struct _XDisplay;

namespace qtview {

class DisplayLossWatch {
 public:
  static constexpr int kDisplayLostStatus = 2;

  explicit DisplayLossWatch(std::function<void()> farewell);
  // Puts back the handlers it replaced.
  ~DisplayLossWatch();

  // Takes Xlib's I/O errors (of every connection) from now on: once the application object
  // exists, which installs a handler of its own that ends the process.
  void TakeXlibErrors();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

  // Runs the farewell once and ends the process. Another thread only waits here for the GUI
  // thread's end: the farewell works on the GUI thread's objects. Returns only to a call made
  // from inside the farewell, which goes on.
  void End(const char* noticed_by);

 private:
  std::function<void()> farewell_;
  std::thread::id gui_thread_;
  std::atomic<bool> ending_ = false;
  int (*previous_io_handler_)(_XDisplay*) = nullptr;
  bool xlib_errors_taken_ = false;
  QtMessageHandler previous_message_handler_ = nullptr;
};

}  // namespace qtview

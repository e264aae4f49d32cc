// Runs the program's message loop inside Qt's: the loop waits in Qt's event dispatcher, lets
// Qt dispatch its pending events on every pass, and is woken by posts from any thread. While a
// modal Qt loop (exec) runs, a short timer keeps the program's messages and timers going.
// Internal to platform/qt; GUI thread.
#pragma once

#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/classlib/message_loop.h"

class QThread;

namespace qtview {

class QtLoopHost final : public classlib::LoopHost {
 public:
  explicit QtLoopHost(classlib::MessageLoop& loop);
  ~QtLoopHost() override;

  void Wake() override;
  void ProcessHostEvents() override;
  void WaitForEvents(std::uint32_t max_ms) override;
  void WatchDescriptor(int fd, bool watched) override;
  bool WakesOnDescriptors() const override { return true; }

  // Once, when the connection to the display is found broken: from then on Qt is no longer
  // asked to dispatch (it would end the process), so the program can still save and end.
  std::function<void()> OnDisplayLost;

  // Around a nested exec(): the program's loop keeps dispatching from Qt's timer.
  void BeginModal();
  void EndModal();
  bool InModal() const { return modal_depth_ > 0; }

  // The program is ending: every modal dialog, box and menu shown now is closed as cancelled,
  // and from now on Ending tells the modal shows to answer so at once instead of running.
  void EndModals();
  bool Ending() const { return ending_; }

 private:
  classlib::MessageLoop& loop_;
  QThread* gui_thread_;
  QTimer modal_pump_;
  // A readable descriptor only ends Qt's wait; the loop's own pass reads it.
  std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
  int modal_depth_ = 0;
  bool dispatching_ = false;
  bool display_lost_ = false;
  bool ending_ = false;
  // False, after telling OnDisplayLost once, when the display's connection is broken.
  bool DisplayAlive();
};

}  // namespace qtview

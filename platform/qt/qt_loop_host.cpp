#include "platform/qt/qt_loop_host.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <utility>
#include <vector>

namespace qtview {
namespace {

constexpr int kModalPumpMs = 5;
constexpr std::uint32_t kLostDisplayNapMs = 50;

}  // namespace

QtLoopHost::QtLoopHost(classlib::MessageLoop& loop)
    : loop_(loop), gui_thread_(QThread::currentThread()) {
  modal_pump_.setInterval(kModalPumpMs);
  QObject::connect(&modal_pump_, &QTimer::timeout, [this] { loop_.ProcessMessages(); });
  loop_.SetHost(this);
}

QtLoopHost::~QtLoopHost() { loop_.SetHost(nullptr); }

void QtLoopHost::Wake() {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(gui_thread_)) {
    dispatcher->wakeUp();
  }
}

bool QtLoopHost::DisplayAlive() {
  if (display_lost_) return false;
  auto* native = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (native == nullptr || native->connection() == nullptr) return true;
  if (xcb_connection_has_error(native->connection()) == 0) return true;
  display_lost_ = true;
  if (OnDisplayLost) OnDisplayLost();
  return false;
}

void QtLoopHost::ProcessHostEvents() {
  // Inside a modal exec Qt is dispatching already; a handler's ProcessMessages must not nest it.
  if (dispatching_ || modal_depth_ > 0) return;
  if (!DisplayAlive()) return;
  dispatching_ = true;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  dispatching_ = false;
}

void QtLoopHost::WaitForEvents(std::uint32_t max_ms) {
  // Also while Qt is dispatching already: a handler that waits for a form (a menu command
  // showing the spelling dialog) must keep the windows painting and taking input, as a nested
  // exec does. Each wait has its own timer, so an inner wait cannot end an outer one's.
  if (!DisplayAlive()) {
    // Nothing wakes this sleep: a post is seen within one short nap.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(max_ms, kLostDisplayNapMs)));
    return;
  }
  QTimer give_up;
  give_up.setSingleShot(true);
  give_up.start(static_cast<int>(max_ms));
  const bool was_dispatching = std::exchange(dispatching_, true);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  dispatching_ = was_dispatching;
}

void QtLoopHost::WatchDescriptor(int fd, bool watched) {
  if (!watched) {
    notifiers_.erase(fd);
    return;
  }
  auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  // Inside a modal exec nothing else runs the loop's pass soon enough.
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
    if (modal_depth_ > 0) loop_.ProcessMessages();
  });
  notifiers_[fd] = std::move(notifier);
}

void QtLoopHost::BeginModal() {
  if (modal_depth_++ == 0) modal_pump_.start();
}

void QtLoopHost::EndModal() {
  if (--modal_depth_ == 0) modal_pump_.stop();
}

void QtLoopHost::EndModals() {
  ending_ = true;
  if (!DisplayAlive()) return;
  // A menu first: it holds the pointer and keyboard over any dialog beneath it.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    if (!popup->close()) break;
  }
  // Rejecting ends each dialog's exec once the current event returns, innermost first.
  std::vector<QPointer<QDialog>> dialogs;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) dialogs.emplace_back(dialog);
  }
  for (const QPointer<QDialog>& dialog : dialogs) {
    if (dialog) dialog->reject();
  }
}

}  // namespace qtview

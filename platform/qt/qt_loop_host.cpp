#include "platform/qt/qt_loop_host.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace qtview {
namespace {

constexpr int kModalPumpMs = 5;

}  // namespace

QtLoopHost::QtLoopHost(classlib::MessageLoop& loop)
    : loop_(loop), gui_thread_(QThread::currentThread()) {
  wait_timer_.setSingleShot(true);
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

void QtLoopHost::ProcessHostEvents() {
  // Inside a modal exec Qt is dispatching already; a handler's ProcessMessages must not nest it.
  if (dispatching_ || modal_depth_ > 0) return;
  dispatching_ = true;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  dispatching_ = false;
}

void QtLoopHost::WaitForEvents(std::uint32_t max_ms) {
  if (dispatching_) return;
  dispatching_ = true;
  wait_timer_.start(static_cast<int>(max_ms));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  wait_timer_.stop();
  dispatching_ = false;
}

void QtLoopHost::BeginModal() {
  if (modal_depth_++ == 0) modal_pump_.start();
}

void QtLoopHost::EndModal() {
  if (--modal_depth_ == 0) modal_pump_.stop();
}

}  // namespace qtview

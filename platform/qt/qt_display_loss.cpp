#include "platform/qt/qt_display_loss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

// Xlib last: its macros would rename Qt's names.
#include <X11/Xlib.h>

namespace qtview {
namespace {

// The C callbacks of Xlib and Qt take no context: they reach the one live watch through this.
// Set and cleared only by the watch's constructor and destructor on the GUI thread.
DisplayLossWatch* active_watch = nullptr;

// Whether Qt's own connection to the display is broken.
bool QtConnectionBroken() {
  auto* native = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                                 : nullptr;
  return native != nullptr && native->connection() != nullptr &&
         xcb_connection_has_error(native->connection()) != 0;
}

int OnXlibIoError(Display*) {
  if (active_watch != nullptr) active_watch->End("Xlib");
  // Without a watch Xlib's own end follows.
  return 0;
}

// The handler Qt had before the watch's: every message still goes there first.
QtMessageHandler chained_message_handler = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (chained_message_handler != nullptr) {
    chained_message_handler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
  // Qt warns once its connection is broken and then ends the process itself.
  if (active_watch != nullptr && (type == QtWarningMsg || type == QtCriticalMsg ||
                                  type == QtFatalMsg) &&
      QtConnectionBroken()) {
    active_watch->End("Qt");
  }
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> farewell)
    : farewell_(std::move(farewell)), gui_thread_(std::this_thread::get_id()) {
  active_watch = this;
  TakeXlibErrors();
  previous_message_handler_ = qInstallMessageHandler(OnQtMessage);
  chained_message_handler = previous_message_handler_;
}

DisplayLossWatch::~DisplayLossWatch() {
  qInstallMessageHandler(previous_message_handler_);
  chained_message_handler = nullptr;
  if (xlib_errors_taken_) XSetIOErrorHandler(previous_io_handler_);
  active_watch = nullptr;
}

void DisplayLossWatch::TakeXlibErrors() {
  const XIOErrorHandler previous = XSetIOErrorHandler(OnXlibIoError);
  if (!xlib_errors_taken_) previous_io_handler_ = previous;
  xlib_errors_taken_ = true;
}

void DisplayLossWatch::End(const char* noticed_by) {
  if (std::this_thread::get_id() != gui_thread_) {
    // The GUI thread ends the process soon: its own call to the display fails as well.
    for (;;) pause();
  }
  // A call from inside the farewell (a warning it caused) returns: the farewell goes on.
  if (ending_.exchange(true)) return;
  std::fprintf(stderr,
               "Quillvane: the connection to the X display was lost (seen by %s); saving what "
               "can be saved and ending\n",
               noticed_by);
  try {
    if (farewell_) farewell_();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Quillvane: saving after the display was lost failed: %s\n",
                 error.what());
  } catch (...) {
    std::fprintf(stderr, "Quillvane: saving after the display was lost failed\n");
  }
  std::fflush(nullptr);
  std::_Exit(kDisplayLostStatus);
}

}  // namespace qtview

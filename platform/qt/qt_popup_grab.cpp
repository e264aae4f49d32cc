#include "platform/qt/qt_popup_grab.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace qtview {
namespace {

constexpr int kRetryMs = 10;

}  // namespace

PopupGrab::PopupGrab(QWidget& popup) : QObject(&popup), popup_(popup) {
  retry_.setInterval(kRetryMs);
  QObject::connect(&retry_, &QTimer::timeout, this, [this] {
    if (!popup_.isVisible() || TryGrab()) retry_.stop();
  });
  popup_.installEventFilter(this);
}

bool PopupGrab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &popup_ && event->type() == QEvent::Show) {
    // The show event comes before the window maps: the first try waits for the loop.
    retry_.start();
  } else if (watched == &popup_ && event->type() == QEvent::Hide) {
    retry_.stop();
    Release();
  }
  return false;
}

bool PopupGrab::TryGrab() {
  QWindow* window = popup_.windowHandle();
  if (window == nullptr) return false;
  // Asking again for what the popup already holds succeeds and changes nothing.
  const bool held = window->setKeyboardGrabEnabled(true) && window->setMouseGrabEnabled(true);
  taken_ = taken_ || held;
  return held;
}

void PopupGrab::Release() {
  if (!taken_) return;
  taken_ = false;
  if (QWindow* window = popup_.windowHandle()) {
    window->setMouseGrabEnabled(false);
    window->setKeyboardGrabEnabled(false);
  }
}

}  // namespace qtview

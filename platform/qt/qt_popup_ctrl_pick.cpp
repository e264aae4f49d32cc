#include "platform/qt/qt_popup_ctrl_pick.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QString>

namespace qtview {
namespace {

// The accelerator a key names, as QMenu compares it with an item's "&" character: a digit or an
// upper-case letter; none for other keys.
QString AcceleratorText(int key) {
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
    return QString(QChar(key));
  }
  return {};
}

}  // namespace

PopupCtrlPick::PopupCtrlPick() { qApp->installEventFilter(this); }

PopupCtrlPick::~PopupCtrlPick() { qApp->removeEventFilter(this); }

bool PopupCtrlPick::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu == nullptr) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // A keypad digit carries the keypad flag besides Ctrl.
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
  const QString text = AcceleratorText(key->key());
  if (text.isEmpty()) return false;
  QKeyEvent plain(QEvent::KeyPress, key->key(), Qt::NoModifier, text);
  QApplication::sendEvent(menu, &plain);
  return true;
}

}  // namespace qtview

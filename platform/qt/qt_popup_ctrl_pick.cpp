#include "platform/qt/qt_popup_ctrl_pick.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QString>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qtview {
namespace {

// X key symbols of the keys that name accelerators (their values are fixed by the protocol).
constexpr std::uint32_t kKeysymDigit0 = 0x30, kKeysymDigit9 = 0x39;
constexpr std::uint32_t kKeysymUpperA = 0x41, kKeysymUpperZ = 0x5A;
constexpr std::uint32_t kKeysymLowerA = 0x61, kKeysymLowerZ = 0x7A;
constexpr std::uint32_t kKeysymKeypad0 = 0xFFB0, kKeysymKeypad9 = 0xFFB9;
// A key's first two symbols are its unshifted and shifted ones in the first layout.
constexpr int kLevelsLooked = 2;

// The accelerator a key names, as QMenu compares it with an item's "&" character: a digit or an
// upper-case letter; none for other keys.
QChar AcceleratorOfQtKey(int key) {
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
    return QChar(key);
  }
  return {};
}

QChar AcceleratorOfKeysym(std::uint32_t keysym) {
  if (keysym >= kKeysymDigit0 && keysym <= kKeysymDigit9) return QChar(static_cast<char16_t>(keysym));
  if (keysym >= kKeysymKeypad0 && keysym <= kKeysymKeypad9) {
    return QChar(static_cast<char16_t>('0' + (keysym - kKeysymKeypad0)));
  }
  if (keysym >= kKeysymUpperA && keysym <= kKeysymUpperZ) return QChar(static_cast<char16_t>(keysym));
  if (keysym >= kKeysymLowerA && keysym <= kKeysymLowerZ) {
    return QChar(static_cast<char16_t>(keysym - kKeysymLowerA + kKeysymUpperA));
  }
  return {};
}

// The accelerator of the key the X server reports by its keycode, whatever the modifiers made
// of it: Shift+2 is "@" to Qt, but its key still bears the 2.
QChar AcceleratorOfKeycode(std::uint32_t keycode) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // Keycodes are 8 to 255 on the wire; 0 means the event came from no key.
  if (x11 == nullptr || keycode < 8 || keycode > 255) return {};
  xcb_connection_t* connection = x11->connection();
  const xcb_get_keyboard_mapping_cookie_t cookie =
      xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(keycode), 1);
  const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
      xcb_get_keyboard_mapping_reply(connection, cookie, nullptr), &std::free);
  if (!reply) return {};
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int count = xcb_get_keyboard_mapping_keysyms_length(reply.get());
  for (int level = 0; level < count && level < kLevelsLooked; ++level) {
    const QChar accelerator = AcceleratorOfKeysym(keysyms[level]);
    if (!accelerator.isNull()) return accelerator;
  }
  return {};
}

QChar AcceleratorOf(const QKeyEvent& key) {
  const QChar named = AcceleratorOfQtKey(key.key());
  return named.isNull() ? AcceleratorOfKeycode(key.nativeScanCode()) : named;
}

}  // namespace

PopupCtrlPick::PopupCtrlPick(QMenu& popup) : QObject(&popup), popup_(popup) {
  // On the application: the submenus the popup opens get their keys before any filter of theirs.
  qApp->installEventFilter(this);
}

PopupCtrlPick::~PopupCtrlPick() { qApp->removeEventFilter(this); }

bool PopupCtrlPick::InPopup(const QObject& menu) const {
  for (const QObject* at = &menu; at != nullptr; at = at->parent()) {
    if (at == &popup_) return true;
  }
  return false;
}

bool PopupCtrlPick::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu == nullptr || !InPopup(*menu)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // A keypad digit carries the keypad flag besides the modifiers.
  const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
  if (held != Qt::ControlModifier && held != Qt::ShiftModifier &&
      held != (Qt::ControlModifier | Qt::ShiftModifier)) {
    return false;
  }
  const QChar accelerator = AcceleratorOf(*key);
  if (accelerator.isNull()) return false;
  QKeyEvent plain(QEvent::KeyPress, accelerator.unicode(), Qt::NoModifier, QString(accelerator));
  QApplication::sendEvent(menu, &plain);
  return true;
}

}  // namespace qtview

/*
 * Turns a key press in the line into a shortcut value and hands it to chosen_. The press leaves
 * the shown text alone: that changes when Show is called with a shortcut, so the display follows
 * the model and not the keyboard.
 */
#include "platform/qt/qt_hot_key_edit.h"

#include <QKeyEvent>

#include "platform/classlib/virtual_keys.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

// The modifier keys alone make no shortcut: the edit waits for the key they go with.
bool IsModifierKey(int qt_key) {
  return qt_key == Qt::Key_Shift || qt_key == Qt::Key_Control || qt_key == Qt::Key_Alt ||
         qt_key == Qt::Key_Meta || qt_key == Qt::Key_AltGr;
}

}  // namespace

HotKeyEdit::HotKeyEdit(QWidget& parent, std::function<void(classlib::TShortCut)> chosen)
    : QLineEdit(&parent), chosen_(std::move(chosen)) {
  setReadOnly(true);
  setPlaceholderText(QStringLiteral("None"));
}

void HotKeyEdit::Show(classlib::TShortCut shortcut) {
  const QString text = ToQt(classlib::ShortCutToText(shortcut));
  if (this->text() != text) setText(text);
}

void HotKeyEdit::keyPressEvent(QKeyEvent* event) {
  const int qt_key = event->key();
  if (qt_key == Qt::Key_Tab || qt_key == Qt::Key_Backtab || qt_key == Qt::Key_Escape ||
      IsModifierKey(qt_key)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const std::uint16_t key = VirtualKeyOf(*event);
  const classlib::TShiftState shift = ShiftOf(*event);
  event->accept();
  // A key with no code, such as F13, is swallowed without a choice. The key fills the low byte and
  // the modifier flags are or-ed in beside it.
  if (key == 0 || key > 0xFF) return;
  const bool plain = !shift.Shift && !shift.Ctrl && !shift.Alt;
  // Ctrl+Delete is not plain, so it goes on to become a shortcut.
  if (plain && (key == classlib::kVkBack || key == classlib::kVkDelete)) {
    chosen_(0);
    return;
  }
  classlib::TShortCut shortcut = key;
  if (shift.Shift) shortcut |= classlib::scShift;
  if (shift.Ctrl) shortcut |= classlib::scCtrl;
  if (shift.Alt) shortcut |= classlib::scAlt;
  chosen_(shortcut);
}

}  // namespace qtview

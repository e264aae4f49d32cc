// A popup menu's hold on the keyboard and the pointer. Qt takes both as a popup shows, and
// takes nothing when another client holds them at that moment (the hotkey that opened the
// menu, its key still down): the menu would then show with neither keys nor clicks, under
// another program's window in front. Internal to platform/qt; GUI thread.
#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace qtview {

// Installed on a popup: once it shows, asks for the keyboard and the pointer again every few
// milliseconds until both are its own, and lets go of what it took when it hides. Owned by the
// popup (a child object).
class PopupGrab final : public QObject {
 public:
  explicit PopupGrab(QWidget& popup);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether the popup holds both.
  bool TryGrab();
  void Release();

  QWidget& popup_;
  QTimer retry_;
  bool taken_ = false;
};

}  // namespace qtview

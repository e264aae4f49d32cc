// A pick made with Ctrl or Shift held in a popup menu: QMenu reads an item's accelerator key
// only without a modifier (or with Alt or Shift), and with Shift it reads the key's shifted
// character ("@" for Shift+2 on a US keyboard), so Ctrl and the key, or Shift and a digit,
// would pick nothing, and the menus where Ctrl keeps the menu coming back and Shift opens the
// clip's choices could not be picked from that way. Internal to platform/qt; GUI thread.
#pragma once

#include <QObject>

class QMenu;

namespace qtview {

// Installed on a popup: while it or a submenu it opened shows, a key pressed with Ctrl, Shift
// or both reaches that menu as the key's own accelerator (its unshifted digit or letter) without
// the modifiers, so the item it names is picked; the modifiers themselves stay down for the
// item's handler to see. Owned by the popup (a child object).
class PopupCtrlPick final : public QObject {
 public:
  explicit PopupCtrlPick(QMenu& popup);
  ~PopupCtrlPick() override;
  PopupCtrlPick(const PopupCtrlPick&) = delete;
  PopupCtrlPick& operator=(const PopupCtrlPick&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether the menu is the popup or one of the submenus it holds.
  bool InPopup(const QObject& menu) const;

  QMenu& popup_;
};

}  // namespace qtview

// A pick made with Ctrl held in a popup menu: QMenu reads an item's accelerator key only without
// a modifier (or with Alt or Shift), so Ctrl and the key would pick nothing, and the menus
// where Ctrl is meant to keep the menu coming back could not be picked from with Ctrl. Internal
// to platform/qt; GUI thread.
#pragma once

#include <QObject>

namespace qtview {

// For its life, a key pressed with Ctrl alone on any open QMenu reaches that menu as the same
// key without Ctrl, so the item it names is picked; Ctrl itself stays down for the item's
// handler to see. Installed on the application: the submenus a popup opens are covered too.
class PopupCtrlPick final : public QObject {
 public:
  PopupCtrlPick();
  ~PopupCtrlPick() override;
  PopupCtrlPick(const PopupCtrlPick&) = delete;
  PopupCtrlPick& operator=(const PopupCtrlPick&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qtview

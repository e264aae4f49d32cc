// QMenus over menu models: items with their captions, checks, bold and label lines and hints;
// submenus that fill themselves (OnPopup) when they open and are emptied again (OnCloseUp) only
// after the chosen item has run, so a pick never runs on an item already freed; a right click
// on an item goes to the root's OnItemRightClick. Internal to platform/qt; GUI thread.
#pragma once

#include <QMenu>

#include <vector>

#include "platform/classlib/menu.h"

namespace qtview {

// Fills the QMenu from the model's sub-items; root is the model's top (it must outlive the
// QMenu). Without opened, choosing an item clicks it at once (menu bars, the tray) and a
// submenu's close-up follows from the event loop. With opened, nothing is clicked: the caller
// runs the action QMenu::exec returned through ClickChosen, and each submenu that opened is
// appended to opened for its close-up there.
void FillQtMenu(QMenu& menu, classlib::TMenuItem& model, classlib::TMenuItem& root,
                std::vector<classlib::TMenuItem*>* opened = nullptr);

// The same without the opening hook: for a menu that is filled afresh before each showing.
void FillQtMenuItems(QMenu& menu, classlib::TMenuItem& model, classlib::TMenuItem& root,
                     std::vector<classlib::TMenuItem*>* opened = nullptr);

// Clicks the model item behind the action exec returned (none: the menu was dismissed), then
// runs the close-ups of the opened submenus still in root's tree. True when an item was chosen.
bool ClickChosen(QAction* chosen, classlib::TMenuItem& root,
                 const std::vector<classlib::TMenuItem*>& opened);

}  // namespace qtview

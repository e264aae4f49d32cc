// The pictures of menu items: an item's image of its image list (the root names the lists the
// program keeps; the group images are drawn here), and a menu's icon size grown to its largest
// picture, so thumbnails show at their own size. Internal to platform/qt; GUI thread.
#pragma once

#include <QIcon>
#include <QMenu>

#include "platform/classlib/menu.h"

namespace qtview {

// The item's picture; a null icon when it has none or its index is outside its list.
QIcon MenuItemIcon(const classlib::TMenuItem& item, const classlib::TMenuItem& root);

// The side in pixels of the item's picture from the program's lists; 0 without one.
int MenuItemIconPixels(const classlib::TMenuItem& item, const classlib::TMenuItem& root);

// Lets the menu draw icons of up to pixels square (never below the style's own small size);
// the style the menu gets for it is the menu's child.
void FitMenuIconSize(QMenu& menu, int pixels);

}  // namespace qtview

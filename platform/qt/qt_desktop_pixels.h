// Places and sizes in desktop pixels (the X server's, in which the screen model measures work
// areas and the forms it places) turned into Qt's device-independent pixels, which are fewer
// by the screen's scale factor when Qt scales for a dense screen: a form sized for the screen's
// density by the program is then not scaled by Qt a second time. Internal to platform/qt; GUI
// thread.
#pragma once

#include <QRect>

namespace qtview {

// The rectangle in Qt's coordinates, on the screen that holds its top-left corner (the primary
// screen when none does): its corners' offsets from that screen's corner divided by the screen's
// scale factor and rounded down, so it never reaches past where its desktop pixels end; at
// least one pixel each way.
QRect FromDesktopPixels(const QRect& desktop_rect);

}  // namespace qtview

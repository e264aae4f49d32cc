// Value controls that take the mouse wheel only once the user has put the focus in them: a spin
// box or combo box the pointer merely passes over while a page scrolls lets the wheel scroll
// the page instead of changing its value. Internal to platform/qt; GUI thread.
#pragma once

class QWidget;

namespace qtview {

// Every spin box and combo box inside the root, as it is now, takes the focus by click or Tab
// only (not by the wheel) and passes the wheel on while it has no focus.
void LeaveWheelToPageUnlessFocused(QWidget& root);

}  // namespace qtview

// The paste stack's items in the main window's Edit menu: the marker set at the grid's
// clip (or the next one to come while the window is hidden) and cleared.
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::BuildStackMarkerMenuItems() {
  classlib::TMenuItem* clip = MainMenuToolbar.Find("TBXSubmenuItemEditClip");
  if (clip == nullptr) return;
  clip->Add("ItemClipStackSeparator", "-");
  clip->Add("ItemClipStackMarkerStart", "&Stack Marker - Start",
            [this] { ItemClipStackMarkerStartClick(); });
  clip->Add("ItemStackMarkerClear", "Stack Marker - Clear", [this] { ItemStackMarkerClearClick(); });
}

}  // namespace mainwindow

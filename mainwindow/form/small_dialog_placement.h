// Where the small dialogs open: near the mouse pointer, then moved to lie 40 pixels inside
// the monitor under the pointer wherever an edge would leave it.
#pragma once

#include <cstdint>

#include "platform/classlib/form_placement.h"
#include "platform/desktop/screen.h"

namespace mainwindow {

inline constexpr std::int32_t kMonitorMargin = 40;

// The form's left and top corrected against the monitor: a left edge before the monitor's left
// goes to left + 40, a top above its top to top + 40, a right edge past its right puts the
// form at right - width - 40, a bottom past its bottom at bottom - height - 40.
void KeepInsideMonitor(classlib::TFormPlacement& form, const desktop::Rect& monitor);

// The file-name dialog: its bottom-right corner 25 pixels right of and below the pointer.
void PlaceBottomRightNearPointer(classlib::TFormPlacement& form, std::int32_t pointer_x,
                                 std::int32_t pointer_y, const desktop::Rect& monitor);
// The quick note: its top-left corner 70 pixels left of and 77 above the pointer.
void PlaceNoteNearPointer(classlib::TFormPlacement& form, std::int32_t pointer_x,
                          std::int32_t pointer_y, const desktop::Rect& monitor);

}  // namespace mainwindow

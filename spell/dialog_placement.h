// Placing a dialog form on the screen: kept within the work area of its monitor, or put next
// to a rectangle (the selected word) below it, or above it when there is no room below.
// Rectangles are screen pixels with right and bottom exclusive. GUI thread.
#pragma once

#include <optional>

#include "platform/classlib/form_placement.h"
#include "platform/desktop/screen.h"

namespace spell {

// The monitor that holds most of the form, else the one nearest to it; none without monitors.
std::optional<desktop::Monitor> MonitorOfForm(const desktop::Screen& screen,
                                              const classlib::TFormPlacement& form);
// Moves the form to (left, top), pulled into its monitor's work area; its size is kept.
void MoveFormInWorkArea(const desktop::Screen& screen, classlib::TFormPlacement& form, int left,
                        int top);
// Horizontal: the form's left at the rectangle's left (moved in at the monitor's right edge);
// vertical: its top at the rectangle's bottom, or its bottom at the rectangle's top when it
// would pass the monitor's bottom. Then kept within the work area. The rectangle is widened by
// a small gap so the form does not touch the word.
void PlaceFormNearRect(const desktop::Screen& screen, classlib::TFormPlacement& form,
                       const desktop::Rect& rect, bool horizontal, bool vertical);

// The gap between a selected word and a form placed near it.
inline constexpr int kNearRectGapX = 5;
inline constexpr int kNearRectGapY = 8;

}  // namespace spell

// Where a small dialog that opens by the mouse pointer goes: the pointer and the work area of
// its monitor; the middle of the first monitor's work area when the desktop cannot say where
// the pointer is.
#pragma once

#include "platform/desktop/screen.h"

namespace mainwindow {

struct TPointerPlace {
  desktop::Point pointer;
  desktop::Rect work_area;
};

TPointerPlace PointerPlace(const desktop::Screen& screen);

}  // namespace mainwindow

// Frees an Xlib allocation (atom names, window properties, query results) on every path.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};

}  // namespace x11

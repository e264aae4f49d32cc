// Where a paste stands with its target's reads: the window the paste goes to, and how many
// times that window's program had read what this program put on the clipboard before the
// paste's own data went there. The paste has been read once that program's count moves, however
// often a clipboard watcher beside it reads meanwhile.
#pragma once

#include <cstdint>

#include "platform/desktop/window_system.h"

namespace mainwindow {

struct ClipboardReadMark {
  desktop::WindowHandle target = desktop::kNoWindow;
  std::uint64_t reads_before = 0;
};

}  // namespace mainwindow

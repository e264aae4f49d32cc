// The process behind an X client, asked of the server through the X-Resource extension: a
// window that does not name its process (no _NET_WM_PID, as Tk and many plain Xlib programs
// leave it) still belongs to a client the server knows the process of when it is local.
// Internal to the backend: this header includes Xlib.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace x11 {

// The process id of the client that made the window; nothing when the server lacks the
// extension, the client is remote (the server knows no process) or the window is gone.
std::optional<std::int32_t> ClientProcessIdOfWindow(Display* display, Window window);

}  // namespace x11

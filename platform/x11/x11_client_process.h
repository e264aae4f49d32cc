// The X client behind a window or any other resource, asked of the server through the
// X-Resource extension: which client made it (by the client's resource-id base, which every id
// the client makes carries), and that client's process when it is local. A window that does
// not name its process (no _NET_WM_PID, as Tk and many plain Xlib programs leave it) still
// belongs to a client the server knows. Internal to the backend: this header includes Xlib.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace x11 {

// The process id of the client that made the window; nothing when the server lacks the
// extension, the client is remote (the server knows no process) or the window is gone.
std::optional<std::int32_t> ClientProcessIdOfWindow(Display* display, Window window);

// The resource-id base of the client that made the resource: two ids with the same base
// belong to one client. Nothing when the server lacks the extension or no client of that base
// is connected now.
std::optional<XID> ClientOfResource(Display* display, XID resource);

}  // namespace x11

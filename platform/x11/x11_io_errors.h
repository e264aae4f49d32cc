// Keeps a display connection's I/O error (the server gone) from ending the process inside
// Xlib, so the program can save and end through its loop. Declared without Xlib's header for
// code that must not include it (Qt's).
#pragma once

namespace x11 {

// display: an Xlib Display*. Xlib then answers every later call on it at once.
void KeepRunningAfterIoErrors(void* display);

}  // namespace x11

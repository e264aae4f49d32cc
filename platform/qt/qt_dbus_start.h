// Qt's D-Bus connection thread, started by the first use of the session bus (the menu bar and
// the tray icon ask through it whether the desktop shows their menus), can still hold its
// thread data when a sanitized build checks for leaks at exit. The checker cannot walk Qt's
// frames, so its report names nothing a suppression could match narrowly.
#pragma once

namespace qtview {

// In a build with the leak checker, starts that thread now with the checker looking away, so
// that only Qt's own D-Bus allocations are left out and every other allocation stays checked.
// Elsewhere it does nothing: Qt starts the thread when it first needs it.
void StartDBusThreadOutsideLeakCheck();

}  // namespace qtview

#include "qt_dbus_start.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVN_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QVN_LEAK_CHECKED 1
#endif

#ifdef QVN_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>

#include <QDBusConnection>
#endif

namespace qtview {

void StartDBusThreadOutsideLeakCheck() {
#ifdef QVN_LEAK_CHECKED
  // Whatever this thread allocates meanwhile counts as reachable, and so does all it points to.
  const __lsan::ScopedDisabler leak_check_off;
  QDBusConnection::sessionBus();
#endif
}

}  // namespace qtview

#undef QVN_LEAK_CHECKED

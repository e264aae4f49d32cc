#include "x11_client_process.h"

#include <X11/extensions/XRes.h>
#include <sys/types.h>

#include <memory>

#include "x11_connection.h"

namespace x11 {
namespace {

// Frees the list of client ids the server answered, values included.
struct ClientIdsDeleter {
  long count = 0;
  void operator()(XResClientIdValue* values) const {
    XResClientIdsDestroy(count, values);
  }
};

}  // namespace

std::optional<std::int32_t> ClientProcessIdOfWindow(Display* display, Window window) {
  if (window == None) return std::nullopt;
  int event_base = 0;
  int error_base = 0;
  if (!XResQueryExtension(display, &event_base, &error_base)) return std::nullopt;
  // Any resource id names its client: the window's id stands for the program that made it.
  XResClientIdSpec spec{};
  spec.client = window;
  spec.mask = XRES_CLIENT_ID_PID_MASK;
  long count = 0;
  XResClientIdValue* raw = nullptr;
  ErrorTrap trap(display);
  const Status status = XResQueryClientIds(display, 1, &spec, &count, &raw);
  const std::unique_ptr<XResClientIdValue, ClientIdsDeleter> values(raw, ClientIdsDeleter{count});
  if (trap.Failed() || status != Success || raw == nullptr) return std::nullopt;
  for (long i = 0; i < count; ++i) {
    if (XResGetClientIdType(&raw[i]) != XRES_CLIENT_ID_PID) continue;
    const pid_t pid = XResGetClientPid(&raw[i]);
    // -1: the server could not learn the process (a client over TCP).
    if (pid > 0) return static_cast<std::int32_t>(pid);
  }
  return std::nullopt;
}

}  // namespace x11

#include "x11_client_process.h"

#include <X11/extensions/XRes.h>
#include <sys/types.h>

#include <functional>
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

// Asks the server about the client of the resource, one kind of id (mask), and gives each
// answer to take until it returns true; whether one did.
bool QueryClientIds(Display* display, XID resource, unsigned int mask,
                    const std::function<bool(XResClientIdValue&)>& take) {
  if (resource == None) return false;
  int event_base = 0;
  int error_base = 0;
  if (!XResQueryExtension(display, &event_base, &error_base)) return false;
  // Any resource id names its client: the window's id stands for the program that made it.
  XResClientIdSpec spec{};
  spec.client = resource;
  spec.mask = mask;
  long count = 0;
  XResClientIdValue* raw = nullptr;
  ErrorTrap trap(display);
  const Status status = XResQueryClientIds(display, 1, &spec, &count, &raw);
  const std::unique_ptr<XResClientIdValue, ClientIdsDeleter> values(raw, ClientIdsDeleter{count});
  if (trap.Failed() || status != Success || raw == nullptr) return false;
  for (long i = 0; i < count; ++i) {
    if (take(raw[i])) return true;
  }
  return false;
}

}  // namespace

std::optional<std::int32_t> ClientProcessIdOfWindow(Display* display, Window window) {
  std::optional<std::int32_t> process;
  QueryClientIds(display, window, XRES_CLIENT_ID_PID_MASK, [&](XResClientIdValue& value) {
    if (XResGetClientIdType(&value) != XRES_CLIENT_ID_PID) return false;
    const pid_t pid = XResGetClientPid(&value);
    // -1: the server could not learn the process (a client over TCP).
    if (pid > 0) process = static_cast<std::int32_t>(pid);
    return process.has_value();
  });
  return process;
}

std::optional<XID> ClientOfResource(Display* display, XID resource) {
  std::optional<XID> client;
  QueryClientIds(display, resource, XRES_CLIENT_ID_XID_MASK, [&](XResClientIdValue& value) {
    if (XResGetClientIdType(&value) != XRES_CLIENT_ID_XID) return false;
    client = value.spec.client;
    return true;
  });
  return client;
}

}  // namespace x11

/*
 * Sorts errno values into the engine's 16-bit codes, several related errors sharing one; the
 * overload without an argument looks up the platform layer's last error.
 */
#include "os_error_code.h"

#include <cerrno>

#include "platform/os/last_error.h"

namespace dbe {

std::uint16_t OSErrorToEngineCode() { return OSErrorToEngineCode(os::LastErrorCode()); }

std::uint16_t OSErrorToEngineCode(int os_error) {
  switch (os_error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return 11010;
    case EMFILE:
    case ENFILE:
      return 11012;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EWOULDBLOCK:
    case EEXIST:
    case EISDIR:
      return 11013;
    case EBADF:
      return 11014;
    case ENOMEM:
      return 11016;
    case ENODEV:
    case ENXIO:
      return 11023;
    case EXDEV:
      return 11025;
    // Zero lands here too, so the result is an error code even without an error.
    default:
      return 11047;
  }
}

}  // namespace dbe

/*
 * Groups operating-system error numbers into the engine's coarser codes; the overload without an
 * argument does so for the last error recorded. A number without a case, 0 included, becomes
 * LEDRA_OSUNKNOWN.
 */
#include "dbengine/core/base/os_error_code.h"

#include <cerrno>

#include "dbengine/core/base/error_codes.h"
#include "platform/os/last_error.h"

namespace dbe {

TErrorCode OSErrorToEngineCode() { return OSErrorToEngineCode(os::LastErrorCode()); }

TErrorCode OSErrorToEngineCode(int os_error) {
  switch (os_error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return LEDRA_OSENOENT;
    case EMFILE:
    case ENFILE:
      return LEDRA_OSEMFILE;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    // A non-blocking lock request fails with this value when another holder has the lock.
    case EWOULDBLOCK:
    case EEXIST:
    case EISDIR:
      return LEDRA_OSEACCES;
    case EBADF:
      return LEDRA_OSEBADF;
    case ENOMEM:
      return LEDRA_OSENOMEM;
    case ENODEV:
    case ENXIO:
      return LEDRA_OSENODEV;
    case EXDEV:
      return LEDRA_OSENOTSAM;
    default:
      return LEDRA_OSUNKNOWN;
  }
}

}  // namespace dbe

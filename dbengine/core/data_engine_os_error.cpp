// The operating-system error operation of TDataEngine.
#include "dbengine/core/data_engine.h"
#include "dbengine/core/os_error_code.h"

namespace dbe {

TErrorCode TDataEngine::SetLastOSError() {
  const TErrorCode code = OSErrorToEngineCode();
  LastOSError = code;
  return code;
}

}  // namespace dbe

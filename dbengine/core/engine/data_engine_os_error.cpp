// The operating-system error operation of TDataEngine.
#include "dbengine/core/base/os_error_code.h"
#include "dbengine/core/engine/data_engine.h"

namespace dbe {

TErrorCode TDataEngine::SetLastOSError() {
  const TErrorCode code = OSErrorToEngineCode();
  LastOSError = code;
  return code;
}

}  // namespace dbe

// The code of the engine error an action raises, for tests that expect engine errors.
#pragma once

#include "dbengine/core/engine/engine_error.h"

namespace dbe {

// 0 when the action raises none.
template <typename Action>
TErrorCode CodeOf(Action&& action) {
  try {
    action();
  } catch (const ELEDRAEngineError& error) {
    return error.ErrorCode();
  }
  return 0;
}

}  // namespace dbe

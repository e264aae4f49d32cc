// The way from the expression layer to the engine's list of custom SQL functions, which the
// engine component's function-list hook fills when the engine starts.
#pragma once

#include <string_view>

#include "dbengine/core/engine/custom_function_info.h"

namespace dbe {

// The engine's custom function of that name (any letter case); null when the engine does not
// know it or no engine exists.
const TCustomFunctionInfo* FindEngineFunction(std::string_view name);

}  // namespace dbe

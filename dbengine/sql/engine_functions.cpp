/*
 * Looks up a custom SQL function by name in the current engine instance, treating a missing
 * instance like an unknown name.
 */
#include "dbengine/sql/engine_functions.h"

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"

namespace dbe {

const TCustomFunctionInfo* FindEngineFunction(std::string_view name) {
  const TEngineInstance* instance = GetEngineInstance();
  if (instance == nullptr) return nullptr;
  return instance->DataEngine().FindFunctionName(name);
}

}  // namespace dbe

/*
 * Reaches the engine through the current settings object and throws when there is none, so callers
 * need no null check.
 */
#include "dbengine/core/engine/engine.h"

#include <stdexcept>

#include "dbengine/core/engine/engine_instance.h"

namespace dbe {

TDataEngine& Engine() {
  TEngineInstance* instance = GetEngineInstance();
  if (instance == nullptr) throw std::logic_error("the engine instance does not exist");
  return instance->DataEngine();
}

}  // namespace dbe

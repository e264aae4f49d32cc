// The engine's value conversion lives with the engine core, which converts values itself.
#pragma once

#include "dbengine/core/values/value_conversion.h"

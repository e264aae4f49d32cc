// The way to the process's one engine object.
#pragma once

namespace dbe {

class TDataEngine;

// The engine of the engine-wide settings object (GetEngineInstance). Throws std::logic_error
// when no settings object exists.
TDataEngine& Engine();

}  // namespace dbe

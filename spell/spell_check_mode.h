// The check mode of every check entry of the spelling engine.
#pragma once

namespace spell {

enum TSpellCheckMode {
  scmSelection = 0,  // the selection only
  scmFromCursor = 1, // from the caret to the end
  scmWholeText = 2,
  scmSmart = 3,      // the selection, or the caret to the end, then the rest
  scmContinue = 4,   // go on at the current position
};

}  // namespace spell

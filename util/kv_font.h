// Copying font settings between controls without touching what already agrees, so a control
// is not redrawn for nothing.
#pragma once

#include "platform/classlib/font.h"

// Copies the name, size, pitch, style and colour of source to target, each only where it
// differs. True when anything changed.
bool Kvb_CopyFontIfDifferent(TFont& target, const TFont& source);

// The US keyboard layout as Windows describes it: which virtual key and modifiers type each
// character, and the set-1 scan code of each key. The default answer of every keyboard.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop/keyboard.h"

namespace desktop {

// Nothing for characters the layout has no key for (most bytes from 0x80 up).
std::optional<KeyStroke> UsLayoutKeyForCharacter(unsigned char character);
std::uint8_t UsLayoutScanCode(VirtualKey key);

}  // namespace desktop

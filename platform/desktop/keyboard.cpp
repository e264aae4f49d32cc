/*
 * Fallbacks that desktop backends inherit, with key lookups answered from the US layout.
 */
#include "platform/desktop/keyboard.h"

#include "platform/desktop/us_keyboard_layout.h"

namespace desktop {

// Drops the scan code; the virtual SendKey call still reaches the backend's own override.
void Keyboard::SendKeyWithScanCode(VirtualKey key, std::uint8_t, KeyDirection direction) {
  SendKey(key, direction);
}

std::optional<KeyStroke> Keyboard::KeyForCharacter(unsigned char character) const {
  return UsLayoutKeyForCharacter(character);
}

std::uint8_t Keyboard::ScanCodeOfKey(VirtualKey key) const { return UsLayoutScanCode(key); }

int Keyboard::RepeatSpeed() const { return 31; }

}  // namespace desktop

#include "util/kv_modifier_keys.h"

namespace {

using desktop::KeyDirection;

void Press(desktop::Keyboard& keyboard, desktop::VirtualKey key) {
  keyboard.SendKey(key, KeyDirection::kDown);
}

void Release(desktop::Keyboard& keyboard, desktop::VirtualKey key) {
  keyboard.SendKey(key, KeyDirection::kUp);
}

void PressAgainIfUp(desktop::Keyboard& keyboard, desktop::VirtualKey key, bool wasDown) {
  if (wasDown && !keyboard.IsKeyDown(key)) Press(keyboard, key);
}

}  // namespace

bool Kvb_ClearKeyStats_ForceControl(desktop::Keyboard& keyboard, bool& ctrlWasDown,
                                    bool& altWasDown, bool& shiftWasDown) {
  ctrlWasDown = keyboard.IsKeyDown(desktop::kVkControl);
  altWasDown = keyboard.IsKeyDown(desktop::kVkMenu);
  shiftWasDown = keyboard.IsKeyDown(desktop::kVkShift);
  if (!ctrlWasDown) Press(keyboard, desktop::kVkControl);
  if (altWasDown) Release(keyboard, desktop::kVkMenu);
  if (shiftWasDown) Release(keyboard, desktop::kVkShift);
  return keyboard.IsKeyDown(desktop::kVkControl);
}

void Kvb_RestoreKeyStats_UnForceControl(desktop::Keyboard& keyboard, bool ctrlWasDown,
                                        bool altWasDown, bool shiftWasDown, bool releaseAll) {
  if (releaseAll || (!ctrlWasDown && keyboard.IsKeyDown(desktop::kVkControl))) {
    Release(keyboard, desktop::kVkControl);
  }
  if (releaseAll) return;
  PressAgainIfUp(keyboard, desktop::kVkMenu, altWasDown);
  PressAgainIfUp(keyboard, desktop::kVkShift, shiftWasDown);
}

void Kvb_ReleaseModifierKeys(desktop::Keyboard& keyboard, bool& ctrlWasDown, bool& altWasDown,
                             bool& shiftWasDown) {
  ctrlWasDown = keyboard.IsKeyDown(desktop::kVkControl);
  altWasDown = keyboard.IsKeyDown(desktop::kVkMenu);
  shiftWasDown = keyboard.IsKeyDown(desktop::kVkShift);
  if (ctrlWasDown) Release(keyboard, desktop::kVkControl);
  if (altWasDown) Release(keyboard, desktop::kVkMenu);
  if (shiftWasDown) Release(keyboard, desktop::kVkShift);
}

void Kvb_RestoreModifierKeys(desktop::Keyboard& keyboard, bool ctrlWasDown, bool altWasDown,
                             bool shiftWasDown, bool noAltShift) {
  PressAgainIfUp(keyboard, desktop::kVkControl, ctrlWasDown);
  if (noAltShift) return;
  PressAgainIfUp(keyboard, desktop::kVkMenu, altWasDown);
  PressAgainIfUp(keyboard, desktop::kVkShift, shiftWasDown);
}

namespace util {

ScopedForcedControl::ScopedForcedControl(desktop::Keyboard& keyboard, bool releaseAll)
    : keyboard_(keyboard), release_all_(releaseAll) {
  control_down_ =
      Kvb_ClearKeyStats_ForceControl(keyboard_, ctrl_was_down_, alt_was_down_, shift_was_down_);
}

ScopedForcedControl::~ScopedForcedControl() {
  try {
    Kvb_RestoreKeyStats_UnForceControl(keyboard_, ctrl_was_down_, alt_was_down_, shift_was_down_,
                                       release_all_);
  } catch (...) {
    // A destructor must not throw; a key the desktop refused stays as it is.
  }
}

ScopedReleasedModifiers::ScopedReleasedModifiers(desktop::Keyboard& keyboard, bool noAltShift)
    : keyboard_(keyboard), no_alt_shift_(noAltShift) {
  Kvb_ReleaseModifierKeys(keyboard_, ctrl_was_down_, alt_was_down_, shift_was_down_);
}

ScopedReleasedModifiers::~ScopedReleasedModifiers() {
  try {
    Kvb_RestoreModifierKeys(keyboard_, ctrl_was_down_, alt_was_down_, shift_was_down_,
                            no_alt_shift_);
  } catch (...) {
    // As above.
  }
}

}  // namespace util

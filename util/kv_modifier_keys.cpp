/*
 * Brings Ctrl, Alt and Shift into a wanted state by sending key events, and puts them back
 * afterwards. Kvb_ClearKeyStats_ForceControl and Kvb_ReleaseModifierKeys first record which keys
 * are down, then change them; their counterparts need those same records to undo the change. The
 * two scoped classes tie each pair to a block, recording in the constructor and restoring in the
 * destructor.
 */
#include "util/kv_modifier_keys.h"

namespace {

using desktop::KeyDirection;
using util::ModifierWasDown;

// A modifier by its two keys. Sending the generic key would press or release only the left
// one, so every press and release names the key itself.
struct Modifier {
  desktop::VirtualKey left;
  desktop::VirtualKey right;
};

constexpr Modifier kCtrl{desktop::kVkLeftControl, desktop::kVkRightControl};
constexpr Modifier kAlt{desktop::kVkLeftMenu, desktop::kVkRightMenu};
constexpr Modifier kShift{desktop::kVkLeftShift, desktop::kVkRightShift};

// Left and right are recorded separately, so that restoring presses the very key that was held and
// not its twin.
ModifierWasDown Read(const desktop::Keyboard& keyboard, Modifier modifier) {
  return {keyboard.IsKeyDown(modifier.left), keyboard.IsKeyDown(modifier.right)};
}

void ReleaseIfDown(desktop::Keyboard& keyboard, desktop::VirtualKey key) {
  // The current state is asked for each key, so a key that is already up gets no second release.
  if (keyboard.IsKeyDown(key)) keyboard.SendKey(key, KeyDirection::kUp);
}

void ReleaseKeys(desktop::Keyboard& keyboard, Modifier modifier) {
  ReleaseIfDown(keyboard, modifier.left);
  ReleaseIfDown(keyboard, modifier.right);
}

void PressAgainIfUp(desktop::Keyboard& keyboard, desktop::VirtualKey key, bool wasDown) {
  // Only a key that was recorded as down and is up now gets a press; one that is down again
  // already is left alone.
  if (wasDown && !keyboard.IsKeyDown(key)) keyboard.SendKey(key, KeyDirection::kDown);
}

void PressAgainIfUp(desktop::Keyboard& keyboard, Modifier modifier, ModifierWasDown wasDown) {
  PressAgainIfUp(keyboard, modifier.left, wasDown.left);
  PressAgainIfUp(keyboard, modifier.right, wasDown.right);
}

}  // namespace

bool Kvb_ClearKeyStats_ForceControl(desktop::Keyboard& keyboard, ModifierWasDown& ctrlWasDown,
                                    ModifierWasDown& altWasDown, ModifierWasDown& shiftWasDown) {
  // All three records are taken before the first key is sent, since sent keys would change what is
  // read.
  ctrlWasDown = Read(keyboard, kCtrl);
  altWasDown = Read(keyboard, kAlt);
  shiftWasDown = Read(keyboard, kShift);
  // Ctrl is pressed only when the record says it was not down. The restoring function repeats this
  // test on the same record to tell a forced Ctrl from one that was held before.
  if (!ctrlWasDown) keyboard.SendKey(kCtrl.left, KeyDirection::kDown);
  ReleaseKeys(keyboard, kAlt);
  ReleaseKeys(keyboard, kShift);
  // The state is read back from the keyboard, so the result tells whether Ctrl really is down and
  // not merely that it was sent.
  return keyboard.IsKeyDown(desktop::kVkControl);
}

void Kvb_RestoreKeyStats_UnForceControl(desktop::Keyboard& keyboard, ModifierWasDown ctrlWasDown,
                                        ModifierWasDown altWasDown, ModifierWasDown shiftWasDown,
                                        bool releaseAll) {
  // A Ctrl that was held before the forcing stays down, unless releaseAll asks for every modifier
  // to be up.
  if (releaseAll || !ctrlWasDown) ReleaseKeys(keyboard, kCtrl);
  // Alt and Shift were released when Ctrl was forced, so leaving here keeps them up whatever their
  // records say.
  if (releaseAll) return;
  PressAgainIfUp(keyboard, kAlt, altWasDown);
  PressAgainIfUp(keyboard, kShift, shiftWasDown);
}

void Kvb_ReleaseModifierKeys(desktop::Keyboard& keyboard, ModifierWasDown& ctrlWasDown,
                             ModifierWasDown& altWasDown, ModifierWasDown& shiftWasDown) {
  ctrlWasDown = Read(keyboard, kCtrl);
  altWasDown = Read(keyboard, kAlt);
  shiftWasDown = Read(keyboard, kShift);
  // Unlike the forcing function, this one lets go of Ctrl as well, so its counterpart has to press
  // Ctrl again from the record.
  ReleaseKeys(keyboard, kCtrl);
  ReleaseKeys(keyboard, kAlt);
  ReleaseKeys(keyboard, kShift);
}

void Kvb_RestoreModifierKeys(desktop::Keyboard& keyboard, ModifierWasDown ctrlWasDown,
                             ModifierWasDown altWasDown, ModifierWasDown shiftWasDown,
                             bool noAltShift) {
  PressAgainIfUp(keyboard, kCtrl, ctrlWasDown);
  // Alt and Shift then stay released even if they were held before; only Ctrl comes back.
  if (noAltShift) return;
  PressAgainIfUp(keyboard, kAlt, altWasDown);
  PressAgainIfUp(keyboard, kShift, shiftWasDown);
}

namespace util {

ScopedForcedControl::ScopedForcedControl(desktop::Keyboard& keyboard, bool releaseAll)
    : keyboard_(keyboard), release_all_(releaseAll) {
  // The records go into members because the destructor needs them; control_down_ keeps whether
  // Ctrl was down once the keys were sent.
  control_down_ =
      Kvb_ClearKeyStats_ForceControl(keyboard_, ctrl_was_down_, alt_was_down_, shift_was_down_);
}

// Runs on leaving the block by return or exception too, so the forced Ctrl does not depend on a
// separate call to be released.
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

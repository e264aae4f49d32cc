// Forcing, releasing and restoring the modifier keys (Ctrl, Alt, Shift) around key presses the
// program sends on the user's behalf, so that a held Shift does not turn Ctrl+V into
// Ctrl+Shift+V. The scoped forms restore on every path out, an exception included. GUI thread;
// the keys are the whole desktop's, so whichever window has the focus sees the change.
#pragma once

#include "platform/desktop/keyboard.h"

namespace util {

// Which of a modifier's two keys were down. Restoring presses exactly these again, so a held
// right Shift comes back as the right Shift; as a flag it reads "the modifier was down".
struct ModifierWasDown {
  bool left = false;
  bool right = false;
  constexpr operator bool() const { return left || right; }  // NOLINT: a flag by design
};

}  // namespace util

// Records the three modifiers; presses Ctrl when it was up, releases the Alt and Shift keys
// that were down. Returns whether Ctrl is down now.
bool Kvb_ClearKeyStats_ForceControl(desktop::Keyboard& keyboard, util::ModifierWasDown& ctrlWasDown,
                                    util::ModifierWasDown& altWasDown,
                                    util::ModifierWasDown& shiftWasDown);

// Releases Ctrl when it is down now and was not before, or in any case with releaseAll.
// Without releaseAll, presses each Alt and Shift key again that was down before and is up now.
void Kvb_RestoreKeyStats_UnForceControl(desktop::Keyboard& keyboard,
                                        util::ModifierWasDown ctrlWasDown,
                                        util::ModifierWasDown altWasDown,
                                        util::ModifierWasDown shiftWasDown, bool releaseAll);

// Records the three modifiers and releases each of their keys that is down.
void Kvb_ReleaseModifierKeys(desktop::Keyboard& keyboard, util::ModifierWasDown& ctrlWasDown,
                             util::ModifierWasDown& altWasDown,
                             util::ModifierWasDown& shiftWasDown);

// Presses again each key that was down before and is up now; Alt and Shift not with noAltShift.
void Kvb_RestoreModifierKeys(desktop::Keyboard& keyboard, util::ModifierWasDown ctrlWasDown,
                             util::ModifierWasDown altWasDown, util::ModifierWasDown shiftWasDown,
                             bool noAltShift);

namespace util {

// Ctrl forced down, Alt and Shift up, for the life of the object.
class ScopedForcedControl {
 public:
  explicit ScopedForcedControl(desktop::Keyboard& keyboard, bool releaseAll = false);
  ~ScopedForcedControl();
  ScopedForcedControl(const ScopedForcedControl&) = delete;
  ScopedForcedControl& operator=(const ScopedForcedControl&) = delete;

  bool IsControlDown() const { return control_down_; }

 private:
  desktop::Keyboard& keyboard_;
  bool release_all_;
  ModifierWasDown ctrl_was_down_;
  ModifierWasDown alt_was_down_;
  ModifierWasDown shift_was_down_;
  bool control_down_ = false;
};

// Every modifier key up for the life of the object.
class ScopedReleasedModifiers {
 public:
  explicit ScopedReleasedModifiers(desktop::Keyboard& keyboard, bool noAltShift = false);
  ~ScopedReleasedModifiers();
  ScopedReleasedModifiers(const ScopedReleasedModifiers&) = delete;
  ScopedReleasedModifiers& operator=(const ScopedReleasedModifiers&) = delete;

 private:
  desktop::Keyboard& keyboard_;
  bool no_alt_shift_;
  ModifierWasDown ctrl_was_down_;
  ModifierWasDown alt_was_down_;
  ModifierWasDown shift_was_down_;
};

}  // namespace util

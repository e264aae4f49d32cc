// Forcing, releasing and restoring the modifier keys (Ctrl, Alt, Shift) around key presses the
// program sends on the user's behalf, so that a held Shift does not turn Ctrl+V into
// Ctrl+Shift+V. The scoped forms restore on every path out, an exception included. GUI thread;
// the keys are the whole desktop's, so whichever window has the focus sees the change.
#pragma once

#include "platform/desktop/keyboard.h"

// Records the three keys; presses Ctrl when it was up, releases Alt and Shift when they were
// down. Returns whether Ctrl is down now.
bool Kvb_ClearKeyStats_ForceControl(desktop::Keyboard& keyboard, bool& ctrlWasDown,
                                    bool& altWasDown, bool& shiftWasDown);

// Releases Ctrl when it is down now and was not before, or in any case with releaseAll.
// Without releaseAll, presses Alt and Shift again when they were down before and are up now.
void Kvb_RestoreKeyStats_UnForceControl(desktop::Keyboard& keyboard, bool ctrlWasDown,
                                        bool altWasDown, bool shiftWasDown, bool releaseAll);

// Records the three keys and releases each one that is down.
void Kvb_ReleaseModifierKeys(desktop::Keyboard& keyboard, bool& ctrlWasDown, bool& altWasDown,
                             bool& shiftWasDown);

// Presses again each key that was down before and is up now; Alt and Shift not with noAltShift.
void Kvb_RestoreModifierKeys(desktop::Keyboard& keyboard, bool ctrlWasDown, bool altWasDown,
                             bool shiftWasDown, bool noAltShift);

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
  bool ctrl_was_down_ = false;
  bool alt_was_down_ = false;
  bool shift_was_down_ = false;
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
  bool ctrl_was_down_ = false;
  bool alt_was_down_ = false;
  bool shift_was_down_ = false;
};

}  // namespace util

/*
 * Turns requests for modifiers, keys and characters into key-down and key-up events, which all
 * pass through Send so that the target window can be brought forward first. The held flags record
 * which modifiers count as down; Press and Release send events only when they change a flag.
 * TypeCharacter reads the flags to add just the modifiers a character still lacks, and takes back
 * only those it added. Ctrl with Alt has a flag of its own beside those of Ctrl and Alt.
 */
#include "capture/key_injector.h"

namespace capture {
namespace {

// The character a script writes for "}" where a real one would end a brace token.
constexpr unsigned char kCloseBraceStandIn = 0xFB;

}  // namespace

KeyInjector::KeyInjector(desktop::Keyboard& keyboard, desktop::WindowSystem* windows,
                         desktop::WindowHandle target, bool tracking)
    : keyboard_(keyboard), windows_(windows), target_(target), tracking_(tracking) {}

// The window check runs for each event, so the down and the up of one key are checked separately.
// With tracking off, no window system or a target that no longer exists, the event goes out
// without any change of window.
void KeyInjector::Send(desktop::VirtualKey key, std::uint8_t scan_code,
                       desktop::KeyDirection direction) {
  // Another window may have taken the front while we typed: the keys must reach the target.
  if (tracking_ && windows_ != nullptr && target_ != desktop::kNoWindow &&
      windows_->IsWindow(target_) && windows_->ForegroundWindow() != target_) {
    windows_->SetForegroundWindow(target_);
  }
  keyboard_.SendKeyWithScanCode(key, scan_code, direction);
}

void KeyInjector::SendModifierKey(desktop::VirtualKey key, desktop::KeyDirection direction) {
  Send(key, keyboard_.ScanCodeOfKey(key), direction);
}

void KeyInjector::Press(ScriptModifier modifier) {
  // The enum value is the index, so ScriptModifier has to stay within 0 to 3, the size of held_.
  bool& held = held_[static_cast<int>(modifier)];
  if (held) return;
  switch (modifier) {
    case ScriptModifier::kShift:
      SendModifierKey(desktop::kVkShift, desktop::KeyDirection::kDown);
      break;
    case ScriptModifier::kCtrl:
      SendModifierKey(desktop::kVkControl, desktop::KeyDirection::kDown);
      break;
    case ScriptModifier::kAlt:
      SendModifierKey(desktop::kVkMenu, desktop::KeyDirection::kDown);
      break;
    // Sends both keys but sets only the kCtrlAlt flag; IsHeld for kCtrl and kAlt keeps its earlier
    // answer.
    case ScriptModifier::kCtrlAlt:
      SendModifierKey(desktop::kVkMenu, desktop::KeyDirection::kDown);
      SendModifierKey(desktop::kVkControl, desktop::KeyDirection::kDown);
      break;
  }
  held = true;
}

void KeyInjector::Release(ScriptModifier modifier) {
  bool& held = held_[static_cast<int>(modifier)];
  if (!held) return;
  switch (modifier) {
    case ScriptModifier::kShift:
      SendModifierKey(desktop::kVkShift, desktop::KeyDirection::kUp);
      break;
    case ScriptModifier::kCtrl:
      SendModifierKey(desktop::kVkControl, desktop::KeyDirection::kUp);
      break;
    case ScriptModifier::kAlt:
      SendModifierKey(desktop::kVkMenu, desktop::KeyDirection::kUp);
      break;
    case ScriptModifier::kCtrlAlt:
      SendModifierKey(desktop::kVkMenu, desktop::KeyDirection::kUp);
      SendModifierKey(desktop::kVkControl, desktop::KeyDirection::kUp);
      break;
  }
  held = false;
}

void KeyInjector::ReleaseAll() {
  Release(ScriptModifier::kShift);
  Release(ScriptModifier::kAlt);
  Release(ScriptModifier::kCtrlAlt);
  Release(ScriptModifier::kCtrl);
}

// Overwrites the flags without sending anything. A later Release or ReleaseAll can therefore lift
// a key that the user, not this object, pressed.
void KeyInjector::TakeHeldFromKeyboard() {
  const bool shift = keyboard_.IsKeyDown(desktop::kVkShift);
  const bool ctrl = keyboard_.IsKeyDown(desktop::kVkControl);
  const bool alt = keyboard_.IsKeyDown(desktop::kVkMenu);
  held_[static_cast<int>(ScriptModifier::kShift)] = shift;
  held_[static_cast<int>(ScriptModifier::kCtrl)] = ctrl;
  held_[static_cast<int>(ScriptModifier::kAlt)] = alt;
  held_[static_cast<int>(ScriptModifier::kCtrlAlt)] = ctrl && alt;
}

void KeyInjector::TapKey(desktop::VirtualKey key, std::uint8_t scan_code) {
  Send(key, scan_code, desktop::KeyDirection::kDown);
  Send(key, scan_code, desktop::KeyDirection::kUp);
}

void KeyInjector::TapKey(desktop::VirtualKey key) { TapKey(key, keyboard_.ScanCodeOfKey(key)); }

void KeyInjector::TypeCharacter(unsigned char character) {
  if (character == kCloseBraceStandIn) character = '}';
  const std::optional<desktop::KeyStroke> stroke = keyboard_.KeyForCharacter(character);
  if (!stroke) return;
  // Printable characters have an OEM scan code; for the rest the key's number stands in.
  const bool printable = character >= 0x20 && character < 0x7F;
  const std::uint8_t scan_code = printable ? keyboard_.ScanCodeOfKey(stroke->key)
                                           : static_cast<std::uint8_t>(stroke->key & 0xFF);
  // These locals remember what this call adds, since Press sets the flags themselves. If Shift is
  // already held, shift is false here, and Shift stays down after the tap for whoever pressed it.
  const bool shift = stroke->shift && !IsHeld(ScriptModifier::kShift);
  const bool ctrl = stroke->ctrl && !IsHeld(ScriptModifier::kCtrl);
  const bool alt = stroke->alt && !IsHeld(ScriptModifier::kAlt);
  if (shift) Press(ScriptModifier::kShift);
  if (ctrl) Press(ScriptModifier::kCtrl);
  if (alt) Press(ScriptModifier::kAlt);
  TapKey(stroke->key, scan_code);
  if (shift) Release(ScriptModifier::kShift);
  if (ctrl) Release(ScriptModifier::kCtrl);
  if (alt) Release(ScriptModifier::kAlt);
}

}  // namespace capture

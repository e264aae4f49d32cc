/*
 * Registers hot keys by normalized value and delivers a simulated press through the message loop,
 * not from inside Press.
 */
#include "platform/sim/sim_hot_key_manager.h"

#include <string>

namespace sim {

desktop::HotKeyId SimHotKeyManager::AddHotKey(desktop::HotKeyValue value) {
  value = desktop::NormalizeHotKey(value);
  // A value without key bits is refused like a taken one; both give id 0.
  const bool refused = (value & desktop::kHotKeyKeyMask) == 0 || taken_.contains(value);
  const desktop::HotKeyId id = refused ? 0 : ids_.Add(value);
  trace_.Add("hotkey add " + std::to_string(value) + (id == 0 ? " refused" : ""));
  return id;
}

void SimHotKeyManager::ClearHotKeys() {
  ids_.Clear();
  trace_.Add("hotkey clear");
}

void SimHotKeyManager::Press(desktop::HotKeyValue value) {
  // Normalized as in AddHotKey, or the lookup could miss the registered value.
  value = desktop::NormalizeHotKey(value);
  const std::optional<desktop::HotKeyId> id = ids_.Find(value);
  if (!id) return;
  loop_.Post([this, value, id = *id] {
    // Cleared meanwhile: the press died with its registration.
    if (!ids_.Holds(id) || !OnHotKeyPressed) return;
    OnHotKeyPressed(value, id);
  });
}

}  // namespace sim

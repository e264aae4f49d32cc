#include "platform/x11/x11_hot_key_manager.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <map>
#include <vector>

#include "platform/desktop/hot_key_ids.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_connection_watch.h"
#include "platform/x11/x11_keyboard.h"

namespace x11 {
namespace {

constexpr unsigned kHotKeyModifierMasks = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned XModifiersOfHotKey(desktop::HotKeyValue value) {
  unsigned mods = 0;
  if (value & desktop::kHotKeyShift) mods |= ShiftMask;
  if (value & desktop::kHotKeyCtrl) mods |= ControlMask;
  if (value & desktop::kHotKeyAlt) mods |= Mod1Mask;
  if (value & desktop::kHotKeyWin) mods |= Mod4Mask;
  return mods;
}

// The modifier bit the server gives NumLock (usually Mod2); 0 when no modifier holds it.
unsigned NumLockMask(Display* display) {
  const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return 0;
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      if (num_lock != 0 && map->modifiermap[modifier * map->max_keypermod + i] == num_lock) {
        mask = 1u << modifier;
        break;
      }
    }
  }
  XFreeModifiermap(map);
  return mask;
}

struct Grab {
  KeyCode key_code = 0;
  unsigned modifiers = 0;
};

}  // namespace

struct X11HotKeyManager::State {
  State(const std::string& display_name, classlib::MessageLoop& loop_in)
      : connection(display_name), loop(loop_in) {}

  // The plain grab and its lock-key variants.
  std::vector<unsigned> Variants(unsigned modifiers) const {
    std::vector<unsigned> variants{modifiers, modifiers | LockMask};
    if (num_lock_mask != 0) {
      variants.push_back(modifiers | num_lock_mask);
      variants.push_back(modifiers | num_lock_mask | LockMask);
    }
    return variants;
  }

  void Ungrab(const Grab& grab) {
    for (unsigned modifiers : Variants(grab.modifiers)) {
      XUngrabKey(connection.display(), grab.key_code, modifiers, connection.root());
    }
  }

  Connection connection;
  classlib::MessageLoop& loop;
  unsigned num_lock_mask = 0;
  desktop::HotKeyIds ids;
  std::map<desktop::HotKeyId, Grab> grabs;
  std::unique_ptr<ConnectionWatch> watch;
  // Shared with the presses posted to the loop, only so that one arriving after the manager
  // is gone does nothing.
  std::shared_ptr<char> alive = std::make_shared<char>();
};

X11HotKeyManager::X11HotKeyManager(const std::string& display_name, classlib::MessageLoop& loop)
    : state_(std::make_unique<State>(display_name, loop)) {
  state_->num_lock_mask = NumLockMask(state_->connection.display());
  state_->watch = std::make_unique<ConnectionWatch>(state_->connection.display(), loop,
                                                    [this] { ProcessEvents(); });
}

// Closing the connection releases the grabs with it.
X11HotKeyManager::~X11HotKeyManager() = default;

desktop::HotKeyId X11HotKeyManager::AddHotKey(desktop::HotKeyValue value) {
  State& s = *state_;
  value = desktop::NormalizeHotKey(value);
  Display* display = s.connection.display();
  const std::vector<KeySym> symbols =
      KeySymsOfVirtualKey(static_cast<desktop::VirtualKey>(value & desktop::kHotKeyKeyMask));
  if (symbols.empty()) return 0;
  const Grab grab{XKeysymToKeycode(display, symbols.front()), XModifiersOfHotKey(value)};
  // The server lets one client grab a combination twice; the program may hold it once.
  if (grab.key_code == 0 || s.ids.Find(value)) return 0;
  bool refused = false;
  {
    ErrorTrap trap(display);
    for (unsigned modifiers : s.Variants(grab.modifiers)) {
      XGrabKey(display, grab.key_code, modifiers, s.connection.root(), False, GrabModeAsync,
               GrabModeAsync);
    }
    // BadAccess: another client holds one of the variants.
    refused = trap.Failed();
    if (refused) s.Ungrab(grab);
  }
  if (refused) return 0;
  const desktop::HotKeyId id = s.ids.Add(value);
  if (id == 0) {
    s.Ungrab(grab);
    return 0;
  }
  s.grabs.emplace(id, grab);
  return id;
}

void X11HotKeyManager::ClearHotKeys() {
  State& s = *state_;
  for (const auto& entry : s.grabs) s.Ungrab(entry.second);
  // A round trip, so the keys are free for other programs once this returns.
  XSync(s.connection.display(), False);
  s.grabs.clear();
  s.ids.Clear();
}

void X11HotKeyManager::ProcessEvents() {
  State& s = *state_;
  Display* display = s.connection.display();
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != KeyPress) continue;
    const unsigned modifiers = event.xkey.state & kHotKeyModifierMasks;
    for (const auto& [id, grab] : s.grabs) {
      if (grab.key_code != event.xkey.keycode || grab.modifiers != modifiers) continue;
      // The press made the grab an active one, held until the key goes up: let go at once,
      // so what the hotkey opens (a menu) can take the keyboard while the key is still down.
      XUngrabKeyboard(display, event.xkey.time);
      XSync(display, False);
      const desktop::HotKeyValue value = s.ids.Values().at(id);
      s.loop.Post([this, value, id = id, alive = std::weak_ptr<char>(s.alive)] {
        // Cleared meanwhile: the press died with its registration.
        if (alive.expired() || !state_->ids.Holds(id) || !OnHotKeyPressed) return;
        OnHotKeyPressed(value, id);
      });
      break;
    }
  }
}

}  // namespace x11

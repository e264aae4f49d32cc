/*
 * Exercises the code that clears the way for an injected key stroke: it notes which of Ctrl, Alt
 * and Shift are down, injects key events to change them, and later puts them back. A simulated
 * keyboard stands in for the desktop, and the tests compare its recorded event list or its key
 * state with what is expected. The release or force call fills three flags and the matching
 * restore call reads them, so the two must run as a pair on the same flags. Two scoped classes
 * wrap such pairs so that leaving the scope restores the keys, even by an exception.
 */
#include "util/kv_modifier_keys.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/sim/sim_keyboard.h"

namespace {

using desktop::KeyDirection;
using desktop::kVkControl;
using desktop::kVkMenu;
using desktop::kVkShift;
using sim::KeyEvent;
using util::ModifierWasDown;
// The test's user holds the generic keys, which the desktop takes as the left ones.
constexpr desktop::VirtualKey kLeftCtrl = desktop::kVkLeftControl;
constexpr desktop::VirtualKey kLeftAlt = desktop::kVkLeftMenu;
constexpr desktop::VirtualKey kLeftShift = desktop::kVkLeftShift;

constexpr KeyDirection kDown = KeyDirection::kDown;
constexpr KeyDirection kUp = KeyDirection::kUp;

struct Held {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

class ModifierKeys : public ::testing::Test {
 protected:
  // Sets each of the three keys, up as well as down, so a loop can call it per row without keys
  // left over from the row before. Keys held this way do not show up among the injected events.
  void Hold(Held held) {
    keyboard_.HoldKey(kVkControl, held.ctrl);
    keyboard_.HoldKey(kVkMenu, held.alt);
    keyboard_.HoldKey(kVkShift, held.shift);
  }
  // Asks about the generic keys, so a change to either the left or the right key of a pair is
  // meant to show here.
  Held Now() const {
    return {keyboard_.IsKeyDown(kVkControl), keyboard_.IsKeyDown(kVkMenu),
            keyboard_.IsKeyDown(kVkShift)};
  }

  sim::SimKeyboard keyboard_;
};

TEST_F(ModifierKeys, ForcingWithShiftHeldThenRestoring) {
  Hold({false, false, true});
  // The first two flags start as true, so the false results below prove that the call overwrites
  // old values instead of only setting flags for held keys.
  ModifierWasDown ctrl{true, true}, alt{true, true}, shift;
  EXPECT_TRUE(Kvb_ClearKeyStats_ForceControl(keyboard_, ctrl, alt, shift));
  EXPECT_FALSE(ctrl);
  EXPECT_FALSE(alt);
  EXPECT_TRUE(shift);
  EXPECT_EQ(keyboard_.InjectedEvents(),
            (std::vector<KeyEvent>{{kLeftCtrl, kDown}, {kLeftShift, kUp}}));

  // Without this the list would still begin with the two events of the forcing call.
  keyboard_.ClearEvents();
  Kvb_RestoreKeyStats_UnForceControl(keyboard_, ctrl, alt, shift, false);
  EXPECT_EQ(keyboard_.InjectedEvents(),
            (std::vector<KeyEvent>{{kLeftCtrl, kUp}, {kLeftShift, kDown}}));
}

TEST_F(ModifierKeys, ReleaseAllReleasesAHeldCtrlAndPressesNothingAgain) {
  Hold({true, true, true});
  ModifierWasDown ctrl, alt, shift;
  Kvb_ClearKeyStats_ForceControl(keyboard_, ctrl, alt, shift);
  // Ctrl is already down, so no press is injected for it; only Alt and Shift have to go up.
  EXPECT_EQ(keyboard_.InjectedEvents(), (std::vector<KeyEvent>{{kLeftAlt, kUp}, {kLeftShift, kUp}}));
  keyboard_.ClearEvents();
  // With the last argument true, even the Ctrl that the user held goes up, and the noted Alt and
  // Shift are not pressed again.
  Kvb_RestoreKeyStats_UnForceControl(keyboard_, ctrl, alt, shift, true);
  EXPECT_EQ(keyboard_.InjectedEvents(), (std::vector<KeyEvent>{{kLeftCtrl, kUp}}));
}

TEST_F(ModifierKeys, RestoringLeavesAUserHeldCtrlDown) {
  Hold({true, false, false});
  ModifierWasDown ctrl, alt, shift;
  Kvb_ClearKeyStats_ForceControl(keyboard_, ctrl, alt, shift);
  // The flag for Ctrl says it was down before, so the restore must not lift it. With nothing else
  // held, neither call injects an event.
  Kvb_RestoreKeyStats_UnForceControl(keyboard_, ctrl, alt, shift, false);
  EXPECT_TRUE(keyboard_.InjectedEvents().empty());
  EXPECT_TRUE(Now().ctrl);
}

TEST_F(ModifierKeys, ReleaseAndRestore) {
  struct Case {
    const char* name;
    Held held;
    // Passed as the last argument of the restore call: Ctrl still comes back, while Alt and Shift
    // stay up even if their flags are set.
    bool no_alt_shift;
    std::vector<KeyEvent> restore_events;
  };
  const Case cases[] = {
      {"all held", {true, true, true}, false,
       {{kLeftCtrl, kDown}, {kLeftAlt, kDown}, {kLeftShift, kDown}}},
      {"all held, no alt or shift again", {true, true, true}, true, {{kLeftCtrl, kDown}}},
      {"none held", {}, false, {}},
      {"alt held", {false, true, false}, false, {{kLeftAlt, kDown}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Hold(row.held);
    keyboard_.ClearEvents();
    ModifierWasDown ctrl, alt, shift;
    Kvb_ReleaseModifierKeys(keyboard_, ctrl, alt, shift);
    EXPECT_EQ(bool(ctrl), row.held.ctrl);
    EXPECT_EQ(bool(alt), row.held.alt);
    EXPECT_EQ(bool(shift), row.held.shift);
    EXPECT_FALSE(Now().ctrl || Now().alt || Now().shift);
    // Drops the release events, so that the comparison sees the restore alone.
    keyboard_.ClearEvents();
    Kvb_RestoreModifierKeys(keyboard_, ctrl, alt, shift, row.no_alt_shift);
    EXPECT_EQ(keyboard_.InjectedEvents(), row.restore_events);
  }
}

TEST_F(ModifierKeys, TheScopedFormsRestoreWhenAnExceptionPasses) {
  Hold({false, true, true});
  EXPECT_THROW(
      {
        util::ScopedForcedControl forced(keyboard_);
        EXPECT_TRUE(forced.IsControlDown());
        EXPECT_TRUE(Now().ctrl && !Now().alt && !Now().shift);
        throw std::runtime_error("paste failed");
      },
      std::runtime_error);
  // Unwinding has run the destructor by now: the forced Ctrl is up and the two held keys are down
  // again.
  EXPECT_TRUE(!Now().ctrl && Now().alt && Now().shift);

  EXPECT_THROW(
      {
        util::ScopedReleasedModifiers released(keyboard_);
        EXPECT_TRUE(!Now().alt && !Now().shift);
        throw std::runtime_error("typing failed");
      },
      std::runtime_error);
  EXPECT_TRUE(!Now().ctrl && Now().alt && Now().shift);
}

TEST_F(ModifierKeys, AHeldRightHandKeyIsReleasedAndRestoredAsItself) {
  struct Case {
    const char* name;
    desktop::VirtualKey held;
  };
  const Case cases[] = {
      {"right Shift", desktop::kVkRightShift},
      {"right Ctrl", desktop::kVkRightControl},
      {"right Alt", desktop::kVkRightMenu},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    keyboard_.HoldKey(row.held, true);
    {
      util::ScopedForcedControl forced(keyboard_);
      EXPECT_TRUE(forced.IsControlDown());
      // Ctrl+V must arrive as exactly that: no Shift, no Alt.
      EXPECT_TRUE(Now().ctrl);
      EXPECT_FALSE(Now().alt);
      EXPECT_FALSE(Now().shift);
    }
    EXPECT_TRUE(keyboard_.IsKeyDown(row.held));
    // In the Shift and Alt rows this shows that the forced Ctrl was lifted. In the right Ctrl row
    // it shows that no left Ctrl was pressed in its place.
    EXPECT_FALSE(keyboard_.IsKeyDown(desktop::kVkLeftControl));
    {
      util::ScopedReleasedModifiers released(keyboard_);
      EXPECT_FALSE(Now().ctrl || Now().alt || Now().shift);
    }
    EXPECT_TRUE(keyboard_.IsKeyDown(row.held));
    // A restore that pressed the left key would leave it down after the user lets go of the right
    // one.
    EXPECT_FALSE(keyboard_.IsKeyDown(desktop::kVkLeftControl) ||
                 keyboard_.IsKeyDown(desktop::kVkLeftMenu) ||
                 keyboard_.IsKeyDown(desktop::kVkLeftShift));
    // Hold is not used in this test, so the key must be let go here or the next row would start
    // with two keys down.
    keyboard_.HoldKey(row.held, false);
  }
}

}  // namespace

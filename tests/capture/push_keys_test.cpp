// The keystroke sender on the simulated desktop: scripts as key-event traces.
#include "capture/push_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/us_keyboard_layout.h"
#include "platform/sim/sim_desktop.h"

namespace capture::testing {
namespace {

// "d10 d41 u41 u10": d for down, u for up, the key in hex.
std::string Compact(const std::vector<sim::KeyEvent>& events) {
  std::string text;
  for (const sim::KeyEvent& event : events) {
    char item[16];
    // The separating space goes before each item but the first, and two hex digits keep Enter as
    // "d0D", so the result compares directly with the expected strings.
    std::snprintf(item, sizeof item, "%s%c%02X", text.empty() ? "" : " ",
                  event.direction == desktop::KeyDirection::kDown ? 'd' : 'u',
                  static_cast<unsigned>(event.key));
    text += item;
  }
  return text;
}

// The characters the events type on the US layout, with Shift followed (other modifiers
// leave a mark: "^" before a key typed with Ctrl, "%" with Alt).
std::string TypedText(const std::vector<sim::KeyEvent>& events) {
  // Modifier events only update these flags; characters come from key-downs alone. Key 41 with
  // Shift down gives "A", without it "a".
  bool shift = false, ctrl = false, alt = false;
  std::string text;
  for (const sim::KeyEvent& event : events) {
    const bool down = event.direction == desktop::KeyDirection::kDown;
    if (event.key == desktop::kVkShift) { shift = down; continue; }
    if (event.key == desktop::kVkControl) { ctrl = down; continue; }
    if (event.key == desktop::kVkMenu) { alt = down; continue; }
    if (!down) continue;
    if (ctrl) text += '^';
    if (alt) text += '%';
    bool found = false;
    // The layout only maps characters to keys, so the reverse is found by trying each printable
    // one until both key and Shift state agree.
    for (int c = 0x20; c < 0x7F && !found; ++c) {
      const auto stroke = desktop::UsLayoutKeyForCharacter(static_cast<unsigned char>(c));
      if (stroke && stroke->key == event.key && stroke->shift == shift) {
        text += static_cast<char>(c);
        found = true;
      }
    }
    // A key with no printable character is shown by its decimal code: Enter, 0x0D, becomes "<13>".
    if (!found) text += "<" + std::to_string(event.key) + ">";
  }
  return text;
}

// Every key that went down came up again, and nothing is held at the end.
void ExpectAllReleased(const sim::SimKeyboard& keyboard) {
  for (const desktop::VirtualKey key : {desktop::kVkShift, desktop::kVkControl, desktop::kVkMenu}) {
    EXPECT_FALSE(keyboard.IsKeyDown(key)) << key;
  }
  // Counts key-downs since the last key-up of each key. Resetting on key-up lets the release of a
  // key the user held, which has no key-down in the trace, still end at zero.
  int balance[256] = {};
  for (const sim::KeyEvent& event : keyboard.InjectedEvents()) {
    int& count = balance[event.key & 0xFF];
    count = event.direction == desktop::KeyDirection::kDown ? count + 1 : 0;
  }
  for (int key = 0; key < 256; ++key) EXPECT_EQ(balance[key], 0) << key;
}

class PushKeysTest : public ::testing::Test {
 protected:
  // The editor window starts in front, so a push without a title goes to it.
  PushKeysTest() : push_keys(desktop.keyboard(), desktop.windows(), desktop.loop()) {
    target = desktop.windows().AddWindow({"Notes - Editor", "Editor", 42});
    other = desktop.windows().AddWindow({"Other", "Other", 43});
    desktop.windows().SetForegroundWindow(target);
  }

  // Clears the trace first, so the answer covers this script alone. The clock, the front window
  // and the settings of push_keys carry over from one call to the next.
  std::string Push(const std::string& script) {
    desktop.keyboard().ClearEvents();
    push_keys.Push(script);
    return Compact(desktop.keyboard().InjectedEvents());
  }

  // Must stay declared before push_keys, which is constructed from its keyboard, windows and loop;
  // members are initialised in declaration order.
  sim::SimDesktop desktop;
  TPushKeys push_keys;
  desktop::WindowHandle target = 0;
  desktop::WindowHandle other = 0;
};

// A modifier covers one key or one group: "+abc" shifts only the a, while "+(abc)" keeps Shift
// down across all three. Modifiers come up in the order they went down, as "!a" shows with Alt
// before Ctrl. A "+" on its own taps Shift, but at the end of "a+" it is typed as a character.
// "{\0169}" holds Alt while the digits go out as numeric keypad keys 60, 61, 66 and 69.
TEST_F(PushKeysTest, ScriptsGiveTheirKeyEvents) {
  struct Case {
    const char* script;
    const char* events;
  };
  const Case cases[] = {
      {"abc", "d41 u41 d42 u42 d43 u43"},
      {"+abc", "d10 d41 u41 u10 d42 u42 d43 u43"},
      {"+(abc)", "d10 d41 u41 d42 u42 d43 u43 u10"},
      {"^{HOME}", "d11 d24 u24 u11"},
      {"%{F4}", "d12 d73 u73 u12"},
      {"!a", "d12 d11 d41 u41 u12 u11"},
      {"{ENTER 3}", "d0D u0D d0D u0D d0D u0D"},
      {"{ENTER 0}", ""},
      {"{TAB}{TAB}", "d09 u09 d09 u09"},
      {"~", "d0D u0D"},
      {"{+}", "d10 dBB uBB u10"},
      {"{^}", "d10 d36 u36 u10"},
      {"{%}", "d10 d35 u35 u10"},
      {"{!}", "d10 d31 u31 u10"},
      {"{~}", "d10 dC0 uC0 u10"},
      {"{{}", "d10 dDB uDB u10"},
      {"{}}", "d10 dDD uDD u10"},
      {"{\\0169}", "d12 d60 u60 d61 u61 d66 u66 d69 u69 u12"},
      {"{NUMPADMUTIPLY}", "d6A u6A"},
      {"{NEWLINE}", "d0D u0D d0A u0A"},
      {"+", "d10 u10"},
      {"{}", "d10 dDB uDB u10 d10 dDD uDD u10"},
      {"}{", "d10 dDD uDD u10 d10 dDB uDB u10"},
      {"{PRTSC}", "d2C u2C"},
      {"a+", "d41 u41 d10 dBB uBB u10"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.script);
    EXPECT_EQ(Push(row.script), row.events);
    ExpectAllReleased(desktop.keyboard());
  }
}

// Braced text that is no key name is typed character by character and repeated by its count, so a
// count of 0 types nothing. NUMPADMULTIPLY is such text, since the key name the sender knows is
// spelled NUMPADMUTIPLY. A "~" inside the text still presses Enter, shown as <13>.
TEST_F(PushKeysTest, TextTokensAreTypedAsTheirCharacters) {
  struct Case {
    const char* script;
    const char* typed;
  };
  const Case cases[] = {
      {"{hello 2}", "hellohello"},
      {"{NUMPADMULTIPLY}", "NUMPADMULTIPLY"},
      {"{a b~c}", "a b<13>c"},
      {"{Hi 0}", ""},
      // A count that does not fit 32 bits is no count: the token is typed whole.
      {"{a 99999999999}", "a 99999999999"},
      {"{a 2147483648}", "a 2147483648"},
      {"{x 2147483647x}", "x 2147483647x"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.script);
    Push(row.script);
    EXPECT_EQ(TypedText(desktop.keyboard().InjectedEvents()), row.typed);
  }
}

TEST_F(PushKeysTest, ScanCodesFollowTheLayoutAndPrintScreenWithoutAltClaimsOne) {
  Push("a{PRTSC}%{PRTSC}");
  // Down and up carry the same code: 1E twice for a, 01 twice for the plain Print Screen. With Alt
  // the key sends 54 between the two 38s of Alt itself.
  const std::vector<std::uint8_t> expected = {0x1E, 0x1E, 0x01, 0x01, 0x38,
                                              0x54, 0x54, 0x38};
  EXPECT_EQ(desktop.keyboard().InjectedScanCodes(), expected);
}

// Enter becomes Ctrl+M (4D), the line feed Ctrl+J (4A) and Tab Ctrl+I (49), the letters whose
// control codes are 13, 10 and 9. Home has no such letter here and goes out as its own key.
// Switching the mode back takes effect on the next push.
TEST_F(PushKeysTest, ConsoleModeSendsControlKeysAsCtrlWithALetter) {
  push_keys.UseANSI = true;
  // The letter is typed as a capital, so Shift comes with it.
  EXPECT_EQ(Push("{ENTER}"), "d11 d10 d4D u4D u10 u11");
  EXPECT_EQ(Push("{NEWLINE}"), "d11 d10 d4D u4D u10 u11 d11 d10 d4A u4A u10 u11");
  EXPECT_EQ(Push("{TAB}"), "d11 d10 d49 u49 u10 u11");
  EXPECT_EQ(Push("{HOME}"), "d24 u24");
  push_keys.UseANSI = false;
  EXPECT_EQ(Push("{ENTER}"), "d0D u0D");
}

TEST_F(PushKeysTest, SleepWaitsWithoutAKeyDelayAfterIt) {
  push_keys.KeyDelay = 10;
  const std::uint64_t start = desktop.clock().ElapsedMs();
  EXPECT_EQ(Push("{SLEEP 500}"), "");
  EXPECT_EQ(desktop.clock().ElapsedMs() - start, 500u);
  Push("{SLEEP 500}a");
  // The first 500 ms, another 500 for the second pause, and one key delay of 10 for the a make
  // 1010.
  EXPECT_EQ(desktop.clock().ElapsedMs() - start, 1010u);
}

// A script from a clip cannot hold the paste for days: counts and pauses stop at their caps.
TEST_F(PushKeysTest, RepeatCountsAndPausesStopAtTheirCaps) {
  struct Case {
    const char* script;
    std::size_t key_downs;
  };
  // The cap is 1000 repeats, not 1000 keys: NEWLINE presses two keys each time and "ab" has two
  // letters, so both reach 2000. A count of exactly 1000 passes unchanged.
  const Case cases[] = {{"{ENTER 2147483647}", 1000},
                        {"{NEWLINE 5000}", 2000},
                        {"{ab 100000}", 2000},
                        {"{ENTER 1000}", 1000}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.script);
    desktop.keyboard().ClearEvents();
    push_keys.Push(row.script);
    std::size_t downs = 0;
    for (const sim::KeyEvent& event : desktop.keyboard().InjectedEvents()) {
      if (event.direction == desktop::KeyDirection::kDown) ++downs;
    }
    EXPECT_EQ(downs, row.key_downs);
  }
  const std::uint64_t start = desktop.clock().ElapsedMs();
  EXPECT_EQ(Push("{SLEEP 2147483647}"), "");
  EXPECT_EQ(desktop.clock().ElapsedMs() - start, 10000u);
}

// The delay does not fall evenly with the speed: 15, near the middle, gives 58 ms, about 17 keys a
// second, between 2 a second at speed 0 and 33 at 31.
TEST_F(PushKeysTest, ANegativeKeyDelayComesFromTheRepeatSpeed) {
  push_keys.KeyDelay = -1;
  const struct {
    int speed;
    std::uint32_t delay_ms;
  } cases[] = {{31, 30}, {0, 500}, {15, 58}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.speed);
    desktop.keyboard().SetRepeatSpeed(row.speed);
    EXPECT_EQ(push_keys.EffectiveKeyDelayMs(), row.delay_ms);
    const std::uint64_t start = desktop.clock().ElapsedMs();
    Push("ab");
    // The delay follows each key, the last one included, so "ab" at speed 31 takes 60 ms.
    EXPECT_EQ(desktop.clock().ElapsedMs() - start, 2 * row.delay_ms);
  }
}

TEST_F(PushKeysTest, ModifiersTheUserHoldsAreReleasedFirstAndStayReleased) {
  desktop.keyboard().HoldKey(desktop::kVkShift, true);
  desktop.keyboard().HoldKey(desktop::kVkControl, true);
  EXPECT_EQ(Push("a"), "u10 u11 d41 u41");
  // Released flags are sent only for held keys: Shift, then Ctrl (for Ctrl+Alt and Ctrl).
  desktop.keyboard().HoldKey(desktop::kVkShift, true);
  // The first push left the modifiers up, so they are held again before the second one. With all
  // three held, Shift gets one key-up but Alt and Ctrl get two each.
  desktop.keyboard().HoldKey(desktop::kVkMenu, true);
  desktop.keyboard().HoldKey(desktop::kVkControl, true);
  EXPECT_EQ(Push("a"), "u10 u12 u12 u11 u11 d41 u41");
  ExpectAllReleased(desktop.keyboard());
}

// The title is compared without letter case: "notes" starts "Notes - Editor" but is not all of it,
// so the exact match finds nothing. Without a match the push returns 0 and sends no key, rather
// than typing into the front window.
TEST_F(PushKeysTest, TheTargetIsTheFrontWindowOrOneFoundByTitle) {
  EXPECT_EQ(push_keys.Push("x"), target);
  desktop.windows().SetForegroundWindow(other);
  push_keys.WindowTitle = "notes";
  const struct {
    PKWindowMatch match;
    desktop::WindowHandle found;
  } cases[] = {{wmExactMatch, 0}, {wmStartMatch, target}, {wmPartialMatch, target}};
  for (const auto& row : cases) {
    push_keys.TitleMatch = row.match;
    desktop.keyboard().ClearEvents();
    EXPECT_EQ(push_keys.Push("x"), row.found);
    EXPECT_EQ(desktop.keyboard().InjectedEvents().empty(), row.found == 0);
  }
  // The other window was in front before the loop, so the push itself must have activated the one
  // it found.
  EXPECT_EQ(desktop.windows().ForegroundWindow(), target);
  push_keys.WindowTitle = "Editor";
  push_keys.TitleMatch = wmPartialMatch;
  desktop.windows().RemoveWindow(target);
  EXPECT_EQ(push_keys.Push("x"), 0u);
}

// The handler moves the focus away at the second key. With tracking on, the target is in front
// again by the end; with it off, the other window stays there.
TEST_F(PushKeysTest, TheTargetIsBroughtBackWhenAnotherWindowTakesTheFront) {
  int keys = 0;
  push_keys.OnKey = [&](TPushKeys&, std::string&, KeyShiftState&) {
    if (++keys == 2) desktop.windows().SetForegroundWindow(other);
  };
  push_keys.Push("abc");
  EXPECT_EQ(desktop.windows().ForegroundWindow(), target);
  push_keys.TrackTarget = false;
  // The handler acts only when the count reaches 2, so it must start over for the second push.
  keys = 0;
  push_keys.Push("abc");
  EXPECT_EQ(desktop.windows().ForegroundWindow(), other);
}

// The handler runs before the key is sent: a goes out as b, an emptied key sends nothing, and the
// Ctrl it sets is pressed and released around the d alone.
TEST_F(PushKeysTest, TheKeyHandlerMayChangeTheKeyAndItsModifiers) {
  push_keys.OnKey = [](TPushKeys&, std::string& key, KeyShiftState& state) {
    if (key == "a") key = "b";
    if (key == "c") key.clear();
    if (key == "d") state.ctrl = true;
  };
  EXPECT_EQ(Push("acd"), "d42 u42 d11 d44 u44 u11");
}

TEST_F(PushKeysTest, OnPushMayTurnActivationOffAndReturnFocusGoesBackToTheOwner) {
  push_keys.OnPush = [](TPushKeys&, desktop::WindowHandle& window, bool& activate,
                        std::uint64_t&, std::uint32_t&) {
    window = 0;
    activate = false;
  };
  EXPECT_EQ(Push("a"), "d41 u41");  // typed into whatever has the focus
  // Without this the handler would go on clearing the window and the activation for the second
  // half.
  push_keys.OnPush = nullptr;
  push_keys.ReturnFocus = true;
  push_keys.OwnerWindow = other;
  const std::uint64_t start = desktop.clock().ElapsedMs();
  push_keys.Push("a");
  // The whole push takes 100 ms of simulated time, and by its end the owner is in front instead of
  // the target.
  EXPECT_EQ(desktop.clock().ElapsedMs() - start, 100u);
  EXPECT_EQ(desktop.windows().ForegroundWindow(), other);
}

TEST_F(PushKeysTest, EscapedTextIsTypedAsItself) {
  const std::string text = "a{b}+c~%^!";
  Push(EscapeTextForKeystrokes(text));
  EXPECT_EQ(TypedText(desktop.keyboard().InjectedEvents()), text);
  // Special characters are wrapped in braces, but a closing brace becomes the single byte FB,
  // which the sender types as "}" again.
  EXPECT_EQ(EscapeTextForKeystrokes("a{b}+c~"), "a{{}b\xFB{+}c{~}");
}

// The groups are opened 20000 deep and all closed, so that the script itself is balanced and only
// the cap can upset the release of Shift.
TEST_F(PushKeysTest, DeepNestingIsCappedAndReleasesEveryModifier) {
  std::string script;
  for (int i = 0; i < 20000; ++i) script += "+(";
  script += "x";
  for (int i = 0; i < 20000; ++i) script += ")";
  Push(script);
  ExpectAllReleased(desktop.keyboard());
  // Beyond the cap the rest is typed as it stands, still under the groups' Shift.
  const std::string typed = TypedText(desktop.keyboard().InjectedEvents());
  // The x appears as a capital because Shift is still down when it is typed.
  EXPECT_NE(typed.find("+(+(X))"), std::string::npos);
}

}  // namespace
}  // namespace capture::testing

// The simulated hotkeys: registration refusals (no key, held by another program, held already),
// presses delivered through the loop with their id, nothing after a clear.
#include "platform/sim/sim_hot_key_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/sim_desktop.h"

namespace {

// One value holds the modifier flags and the key, so the same key with other modifiers is a
// different hotkey.
constexpr desktop::HotKeyValue kCtrlAltQ = desktop::kHotKeyCtrl | desktop::kHotKeyAlt | 'Q';

struct Press {
  desktop::HotKeyValue value;
  desktop::HotKeyId id;
};

// The handler just records what arrives, which lets a test tell a press still waiting in the loop
// from one delivered.
class SimHotKeyManagerTest : public ::testing::Test {
 protected:
  classlib::MessageLoop loop_;
  sim::SimDesktop desktop_{loop_};
  sim::SimHotKeyManager manager_{loop_, desktop_.trace()};
  std::vector<Press> presses_;
  void SetUp() override {
    manager_.OnHotKeyPressed = [this](desktop::HotKeyValue value, desktop::HotKeyId id) {
      presses_.push_back({value, id});
    };
  }
};

TEST_F(SimHotKeyManagerTest, RegistrationRefusals) {
  manager_.TakeByOtherProgram(desktop::kHotKeyCtrl | 'C');
  const desktop::HotKeyId first = manager_.AddHotKey(kCtrlAltQ);
  EXPECT_NE(first, 0);
  const struct {
    const char* name;
    desktop::HotKeyValue value;
  } refused[] = {
      {"no key", desktop::kHotKeyCtrl},
      {"another program's", desktop::kHotKeyCtrl | 'C'},
      {"the program's own", kCtrlAltQ},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(manager_.AddHotKey(row.value), 0);
  }
  // Refused calls leave no entry, and the other program's hold on Ctrl+C is not counted either.
  EXPECT_EQ(manager_.Registered().size(), 1u);
  // With the Win key it is another combination.
  EXPECT_NE(manager_.AddHotKey(desktop::kHotKeyWin | desktop::kHotKeyCtrl | 'C'), 0);
}

TEST_F(SimHotKeyManagerTest, PressArrivesThroughTheLoop) {
  const desktop::HotKeyId id = manager_.AddHotKey(kCtrlAltQ);
  manager_.Press(kCtrlAltQ);
  manager_.Press(desktop::kHotKeyCtrl | 'X');  // not registered: the front window's
  // Press does not call the handler itself; the call comes from the loop when it processes its
  // messages.
  EXPECT_TRUE(presses_.empty());
  loop_.ProcessMessages();
  ASSERT_EQ(presses_.size(), 1u);
  EXPECT_EQ(presses_[0].value, kCtrlAltQ);
  EXPECT_EQ(presses_[0].id, id);
}

// The combination is registered again before the loop runs, so a waiting press matched by value
// alone would reach the new registration. It must be dropped, and the new id keeps the two
// registrations apart.
TEST_F(SimHotKeyManagerTest, ClearDropsRegistrationsAndPressesOnTheirWay) {
  const desktop::HotKeyId id = manager_.AddHotKey(kCtrlAltQ);
  manager_.Press(kCtrlAltQ);
  manager_.ClearHotKeys();
  const desktop::HotKeyId again = manager_.AddHotKey(kCtrlAltQ);
  loop_.ProcessMessages();
  EXPECT_TRUE(presses_.empty());
  EXPECT_NE(again, id);
  // A fresh press shows that the second registration works after the clear and reports its own id.
  manager_.Press(kCtrlAltQ);
  loop_.ProcessMessages();
  ASSERT_EQ(presses_.size(), 1u);
  EXPECT_EQ(presses_[0].id, again);
}

}  // namespace

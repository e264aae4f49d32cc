// The simulated desktop's hotkeys: registrations kept in a table, combinations that "another
// program" holds refused, and a press delivered through the message loop as the real desktop
// delivers it. Registrations and presses are written to the trace. GUI thread.
#pragma once

#include <set>

#include "platform/classlib/message_loop.h"
#include "platform/desktop/hot_key_ids.h"
#include "platform/desktop/hot_key_manager.h"
#include "platform/sim/sim_trace.h"

namespace sim {

class SimHotKeyManager final : public desktop::THotKeyManager {
 public:
  SimHotKeyManager(classlib::MessageLoop& loop, SimTrace& trace) : loop_(loop), trace_(trace) {}

  desktop::HotKeyId AddHotKey(desktop::HotKeyValue value) override;
  void ClearHotKeys() override;

  // The user presses the combination: a registered one reaches OnHotKeyPressed through the
  // loop; any other goes to the front window and is not seen here.
  void Press(desktop::HotKeyValue value);
  // Another program holds the combination from now on.
  void TakeByOtherProgram(desktop::HotKeyValue value) { taken_.insert(desktop::NormalizeHotKey(value)); }
  // The values registered now, by id.
  const std::map<desktop::HotKeyId, desktop::HotKeyValue>& Registered() const { return ids_.Values(); }

 private:
  classlib::MessageLoop& loop_;
  SimTrace& trace_;
  desktop::HotKeyIds ids_;
  std::set<desktop::HotKeyValue> taken_;
};

}  // namespace sim

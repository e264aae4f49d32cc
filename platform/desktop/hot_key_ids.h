// The registration table both hotkey backends keep: values by id, ids handed out from 1 and
// never reused within a run, so a press that arrives after its hotkey was cleared and another
// registered finds no id instead of the wrong one. GUI thread.
#pragma once

#include <map>
#include <optional>

#include "platform/desktop/hot_key_manager.h"

namespace desktop {

class HotKeyIds {
 public:
  // A new id for the value; 0 when the value is registered already.
  HotKeyId Add(HotKeyValue value);
  void Remove(HotKeyId id) { values_.erase(id); }
  void Clear() { values_.clear(); }
  // The id registered for the value; nothing when there is none.
  std::optional<HotKeyId> Find(HotKeyValue value) const;
  // Whether the id is registered now.
  bool Holds(HotKeyId id) const { return values_.contains(id); }
  const std::map<HotKeyId, HotKeyValue>& Values() const { return values_; }

 private:
  std::map<HotKeyId, HotKeyValue> values_;
  HotKeyId last_id_ = 0;
};

}  // namespace desktop

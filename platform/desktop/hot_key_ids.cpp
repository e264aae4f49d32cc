#include "platform/desktop/hot_key_ids.h"

namespace desktop {

HotKeyId HotKeyIds::Add(HotKeyValue value) {
  if (Find(value) || values_.size() >= 0xFFFF) return 0;
  // 65,535 ids in a run are plenty; past them the count wraps and skips 0 and ids in use.
  do {
    ++last_id_;
  } while (last_id_ == 0 || values_.contains(last_id_));
  values_.emplace(last_id_, value);
  return last_id_;
}

std::optional<HotKeyId> HotKeyIds::Find(HotKeyValue value) const {
  for (const auto& [id, registered] : values_) {
    if (registered == value) return id;
  }
  return std::nullopt;
}

}  // namespace desktop

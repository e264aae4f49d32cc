/*
 * Keeps at most one entry per listener address and calls the entries in order, passing each the
 * sender.
 */
#include "event_list.h"

#include <algorithm>
#include <utility>

namespace spell {

bool TEventList::Contains(const void* listener) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [listener](const Entry& entry) { return entry.listener == listener; });
}

void TEventList::Add(const void* listener, TNotifyMethod method) {
  // A repeated listener keeps its first method; the new one is dropped.
  if (Contains(listener)) return;
  entries_.push_back({listener, std::move(method)});
}

void TEventList::Remove(const void* listener) {
  std::erase_if(entries_, [listener](const Entry& entry) { return entry.listener == listener; });
}

void TEventList::Fire(void* sender) const {
  for (const Entry& entry : entries_) {
    // Calling an empty std::function would throw.
    if (entry.method) entry.method(sender);
  }
}

}  // namespace spell

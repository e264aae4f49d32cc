// A list of listeners, each one method taking a sender, fired in the order of adding.
// Listeners are identified by their object; the list does not own them. A method may not add
// or remove listeners of the same list while it runs.
#pragma once

#include <functional>
#include <vector>

namespace spell {

using TNotifyMethod = std::function<void(void* sender)>;

class TEventList {
 public:
  // Appends the pair unless the listener is listed already.
  void Add(const void* listener, TNotifyMethod method);
  void Remove(const void* listener);
  void Fire(void* sender) const;

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Contains(const void* listener) const;

 private:
  struct Entry {
    const void* listener;
    TNotifyMethod method;
  };
  std::vector<Entry> entries_;
};

// The event list of the ignore-word notification: the firing code sets Before and State first.
class TParserIgnoreWordEventList : public TEventList {
 public:
  bool before = false;
  int state = 0;
};

// The event list of the popup menu's notification, with the result the listeners leave.
class TPopupResultEventList : public TEventList {
 public:
  int result = 0;
};

}  // namespace spell

/*
 * Joins and leaves the clipboard watch by setting and clearing its two handlers, and passes what
 * the watch reports on to the public callbacks. Each join makes a new membership token; the posted
 * first notice holds it weakly and does nothing once a leave or the destructor has dropped it.
 */
#include "capture/clipboard_monitor.h"

namespace capture {

TzqClipboardMonitor::TzqClipboardMonitor(desktop::ClipboardWatch& watch,
                                         classlib::MessageLoop& loop,
                                         classlib::TComponent* owner)
    : TComponent(owner), watch_(watch), loop_(loop), about_("TzqClipboardMonitor 1.0") {
  AddToCbChain();
}

TzqClipboardMonitor::~TzqClipboardMonitor() { RemoveFromCbChain(); }

void TzqClipboardMonitor::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    AddToCbChain();
  } else {
    RemoveFromCbChain();
  }
}

void TzqClipboardMonitor::AddToCbChain() {
  ++join_count_;
  membership_ = std::make_shared<int>(join_count_);
  watch_.SetChangeHandler(
      [this](const desktop::ClipboardChange& change) { DrawClipboard(change); });
  watch_.SetHolderGoneHandler([this] {
    if (OnHolderGone) OnHolderGone(*this);
  });
  // A viewer that joins is told at once of what the clipboard holds.
  std::weak_ptr<int> joined = membership_;
  loop_.Post([this, joined] {
    if (!joined.expired()) DrawClipboard(desktop::ClipboardChange{.SetBeforeWatching = true});
  });
}

void TzqClipboardMonitor::RemoveFromCbChain() {
  // Dropping the token cancels a first notice still waiting in the loop, so switching off and on
  // before the loop runs brings one such notice, not two.
  membership_.reset();
  watch_.SetChangeHandler({});
  watch_.SetHolderGoneHandler({});
}

void TzqClipboardMonitor::DrawClipboard(const desktop::ClipboardChange& change) {
  if (OnChange) OnChange(*this, change);
}

}  // namespace capture

// TzqClipboardMonitor: the component that tells the main window of every clipboard change. It
// stands in for a member of the clipboard viewer chain over the desktop's change watch:
// joining (Enabled true) starts the watch and, as joining the chain does, brings one change
// notice at once (posted), which shows the clipboard as it was; leaving stops it. Its notices
// never outlive it. GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/classlib/component.h"
#include "platform/classlib/message_loop.h"
#include "platform/desktop/clipboard_watch.h"

namespace capture {

class TzqClipboardMonitor : public classlib::TComponent {
 public:
  // Joins at once, as the component does when it is made; the watch and the loop outlive it.
  TzqClipboardMonitor(desktop::ClipboardWatch& watch, classlib::MessageLoop& loop,
                      classlib::TComponent* owner = nullptr);
  // Leaves whatever Enabled is.
  ~TzqClipboardMonitor() override;

  const std::string& About() const { return about_; }
  void SetAbout(const std::string&) {}
  bool Enabled() const { return enabled_; }
  // Nothing for the current value; otherwise joins (true) or leaves (false).
  void SetEnabled(bool enabled);
  // Called with the monitor for every change while it is joined; the change tells whether it
  // shows the clipboard as it was before this join (the join's own notice always does).
  std::function<void(TzqClipboardMonitor& sender, const desktop::ClipboardChange& change)>
      OnChange;
  // Called while it is joined when the clipboard lost its content with the program that held
  // it (the desktop's holder-gone word).
  std::function<void(TzqClipboardMonitor& sender)> OnHolderGone;

  // How many times it joined; tests see that an unchanged Enabled joins nothing.
  int JoinCount() const { return join_count_; }

 private:
  void AddToCbChain();
  void RemoveFromCbChain();
  void DrawClipboard(const desktop::ClipboardChange& change);

  desktop::ClipboardWatch& watch_;
  classlib::MessageLoop& loop_;
  std::string about_;
  bool enabled_ = true;
  int join_count_ = 0;
  // Each join's notice checks that this join is still the current one.
  std::shared_ptr<int> membership_;
};

}  // namespace capture

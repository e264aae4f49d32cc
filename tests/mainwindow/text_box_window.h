// A text box of another program on the test's virtual display: the paste target window
// holding a text, answering the keys a person's editor answers. Ctrl+A selects everything,
// Ctrl+C copies the selection (it owns CLIPBOARD and serves it as text; nothing is copied
// while nothing is selected), Ctrl+V reads CLIPBOARD and puts it in place of the selection.
// The test runs its events with Serve.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "paste_target_window.h"

namespace testing_support {

class TextBoxWindow : public PasteTargetWindow {
 public:
  TextBoxWindow(const std::string& display_name, std::string text)
      : PasteTargetWindow(display_name), text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  int Pastes() const { return pastes_; }
  int Copies() const { return copies_; }

  // Answers keys and clipboard requests until done() holds or timeout_ms passed; whether
  // done() held.
  bool Serve(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = Now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
      if (Now() >= deadline) return false;
      if (XPending(display_) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == KeyPress) {
        OnKey(event.xkey);
      } else if (event.type == SelectionRequest) {
        Answer(event.xselectionrequest, {{"UTF8_STRING", copied_}, {"STRING", copied_}});
      }
    }
    return true;
  }

 private:
  void OnKey(XKeyEvent& key_event) {
    if ((key_event.state & ControlMask) == 0) return;
    const KeySym key = XLookupKeysym(&key_event, 0);
    if (key == XK_a) {
      selection_start_ = 0;
      selection_end_ = text_.size();
    } else if (key == XK_c && selection_end_ > selection_start_) {
      copied_ = text_.substr(selection_start_, selection_end_ - selection_start_);
      XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), window_,
                         key_event.time);
      XFlush(display_);
      ++copies_;
    } else if (key == XK_v) {
      if (const std::optional<std::string> pasted = ReadClipboard("UTF8_STRING", 10000)) {
        text_.replace(selection_start_, selection_end_ - selection_start_, *pasted);
        selection_start_ = selection_end_ = selection_start_ + pasted->size();
        ++pastes_;
      }
    }
  }

  std::string text_;
  std::size_t selection_start_ = 0;
  std::size_t selection_end_ = 0;
  std::string copied_;
  int copies_ = 0;
  int pastes_ = 0;
};

}  // namespace testing_support

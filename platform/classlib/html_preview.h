// THtmlPreview, the HTML preview of a clip as a model: the page text it shows and the guard
// every navigation asks first. The view runs no script, and fetches nothing unless
// AllowRemoteLoad is set. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/classlib/control.h"
#include "platform/classlib/view.h"

namespace classlib {

class THtmlPreview : public TControl {
 public:
  explicit THtmlPreview(std::string name) : TControl(std::move(name)) {}

  // The page, as the clipboard's HTML data holds it (Windows-1252 bytes, or UTF-8 when its
  // header says so; the view decides).
  const std::string& Html() const { return html_; }
  // The load-from-strings operation: the page replaces what was shown.
  void LoadFromStrings(std::string html) {
    html_ = std::move(html);
    if (view_) view_->Refresh();
  }

  // Images and other resources of the page may be fetched (the option to allow HTML loads).
  bool AllowRemoteLoad = false;

  // Asked before the view follows any address (a clicked link, a page redirect); setting
  // cancel keeps the page. Unset: every navigation is cancelled.
  std::function<void(const std::string& url, bool& cancel)> OnBeforeNavigate;
  // True when the view may go to the address.
  bool MayNavigate(const std::string& url) {
    bool cancel = true;
    if (OnBeforeNavigate) {
      cancel = false;
      OnBeforeNavigate(url, cancel);
    }
    return !cancel;
  }

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }

 private:
  std::string html_;
  std::unique_ptr<TView> view_;
};

}  // namespace classlib

// Page controls of the form models: TTabSheet, one page with its caption and tab, and
// TPageControl, the pages in order with the active one. Setting ActivePage in code runs no
// event; a click on a tab (ClickTab) does, as in the class library. GUI thread only.
#pragma once

#include <vector>

#include "platform/classlib/control.h"

namespace classlib {

class TPageControl;

class TTabSheet : public TControl {
 public:
  // The sheet joins the page control's pages, after those already there.
  TTabSheet(std::string name, std::string caption, TPageControl& page_control);

  bool TabVisible() const { return tab_visible_; }
  void SetTabVisible(bool visible) { tab_visible_ = visible; }
  TPageControl& PageControl() const { return page_control_; }

 private:
  TPageControl& page_control_;
  bool tab_visible_ = true;
};

class TPageControl : public TControl {
 public:
  using TControl::TControl;

  // The pages in order; the page control does not own them.
  const std::vector<TTabSheet*>& Pages() const { return pages_; }
  void AddPage(TTabSheet& sheet) { pages_.push_back(&sheet); }

  // Null for none.
  TTabSheet* ActivePage() const { return active_page_; }
  // A sheet of another page control is refused; nothing runs.
  void SetActivePage(TTabSheet* sheet);
  // The user's click on a sheet's tab: makes it active and runs OnChange.
  void ClickTab(TTabSheet& sheet);

  TNotifyEvent OnChange;

 private:
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_page_ = nullptr;
};

}  // namespace classlib

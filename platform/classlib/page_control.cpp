/*
 * Registers sheets with their page control and decides which of them may become active.
 */
#include "page_control.h"

#include <algorithm>

namespace classlib {

TTabSheet::TTabSheet(std::string name, std::string caption, TPageControl& page_control)
    : TControl(std::move(name)), page_control_(page_control) {
  SetCaption(std::move(caption));
  SetParent(&page_control);
  page_control.AddPage(*this);
}

void TPageControl::SetActivePage(TTabSheet* sheet) {
  // Null passes and clears the active page.
  if (sheet != nullptr && std::find(pages_.begin(), pages_.end(), sheet) == pages_.end()) return;
  active_page_ = sheet;
}

void TPageControl::ClickTab(TTabSheet& sheet) {
  SetActivePage(&sheet);
  // A refused sheet fails this comparison, so its click runs no OnChange.
  if (active_page_ == &sheet && OnChange) OnChange(*this);
}

}  // namespace classlib

/*
 * Changes one panel's text, alone or with its colour; setting both in one call refreshes the view
 * once instead of twice.
 */
#include "platform/classlib/status_bar.h"

namespace classlib {

void TStatusBar::SetPanelText(std::size_t index, std::string text) {
  if (index >= panels_.size()) return;
  panels_[index].Text = std::move(text);
  Changed();
}

void TStatusBar::SetPanelTextAndColor(std::size_t index, std::string text, TColor color) {
  if (index >= panels_.size()) return;
  panels_[index].Text = std::move(text);
  panels_[index].TextColor = color;
  Changed();
}

}  // namespace classlib

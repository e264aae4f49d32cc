// TStatusBar, a form's status line as a model: numbered panels, each with its text, text
// colour, width and alignment. A change refreshes the view. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/color.h"
#include "platform/classlib/view.h"

namespace classlib {

enum class TPanelAlignment { kLeft, kRight, kCenter };

struct TStatusPanel {
  std::string Text;
  TColor TextColor = clWindowText;
  // 0 with AutoSize: takes the width the other panels leave, at least MinWidth.
  std::int32_t Width = 0;
  std::int32_t MinWidth = 0;
  bool AutoSize = false;
  TPanelAlignment Alignment = TPanelAlignment::kLeft;
};

class TStatusBar {
 public:
  explicit TStatusBar(std::vector<TStatusPanel> panels) : panels_(std::move(panels)) {}

  std::size_t PanelCount() const { return panels_.size(); }
  // Requires: index < PanelCount().
  const TStatusPanel& Panel(std::size_t index) const { return panels_.at(index); }
  // A panel number past the last changes nothing.
  void SetPanelText(std::size_t index, std::string text);
  void SetPanelTextAndColor(std::size_t index, std::string text, TColor color);

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }
  // Shows the panels' texts at once: the steps of a long operation on the GUI thread.
  void PaintNow() {
    if (view_) view_->RefreshNow();
  }

 private:
  void Changed() {
    if (view_) view_->Refresh();
  }

  std::vector<TStatusPanel> panels_;
  std::unique_ptr<TView> view_;
};

}  // namespace classlib

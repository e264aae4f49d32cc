/*
 * Takes one popup window through its life with three timers. CopySettings copies and scales the
 * settings, then PopUp places the window and starts the scroll-in timer or, without scrolling, the
 * time-out. ScrollIn grows the window to full size and starts tmrExit, whose tick starts
 * ScrollOut, which shrinks the window and closes it. Clicks end in the same DoCloseWindow, which
 * hands the window back to its component.
 */
#include "platform/classlib/toast_window.h"

#include <algorithm>

namespace classlib {
namespace {

constexpr std::uint32_t kScrollStepMs = 10;
// A time-out of this length or more keeps the window open until it is clicked.
constexpr std::uint32_t kLongestTimeOutMs = 31999;

// The channel comes back signed, so the difference of two channels can be negative.
std::int32_t ColorChannel(std::uint32_t rgb, int shift) {
  return static_cast<std::int32_t>((rgb >> shift) & 0xFF);
}

}  // namespace

TfrmToastPopUp::TfrmToastPopUp(TToastPopUp& owner, TViewFactory* views, MessageLoop& loop)
    : TForm("frmToastPopUp", views, loop), owner_(owner), tmrExit(loop), tmrScroll(loop),
      tmrScrollDown(loop) {
  for (auto [timer, interval_ms] : {std::pair{&tmrExit, 10000u}, std::pair{&tmrScroll, kScrollStepMs},
                                    std::pair{&tmrScrollDown, kScrollStepMs}}) {
    // A TTimer starts out enabled, so it is switched off before it gets a handler; otherwise
    // setting the handler would start it.
    timer->SetEnabled(false);
    timer->SetInterval(interval_ms);
  }
  tmrExit.SetOnTimer([this] { TimeOutElapsed(); });
  tmrScroll.SetOnTimer([this] { ScrollIn(); });
  tmrScrollDown.SetOnTimer([this] { ScrollOut(); });
  SetStayOnTop(true);
}

TColor TfrmToastPopUp::CalcColorIndex(TColor c1, TColor c2, std::int32_t index,
                                      std::int32_t count) {
  const std::uint32_t rgb1 = ColorToRGB(c1);
  const std::uint32_t rgb2 = ColorToRGB(c2);
  // A gradient of one step is the first colour, and the division by count - 1 below is kept from
  // being by zero.
  if (count <= 1) return static_cast<TColor>(rgb1);
  std::uint32_t result = 0;
  for (const int shift : {0, 8, 16}) {
    const std::int32_t from = ColorChannel(rgb1, shift);
    // Each channel moves on its own: from 200 to 100 in 5 steps, index 2 gives 1 * -100 / 4 = -25,
    // so 175.
    const std::int32_t step = MulDiv(index - 1, ColorChannel(rgb2, shift) - from, count - 1);
    result |= static_cast<std::uint32_t>(std::clamp(from + step, 0, 255)) << shift;
  }
  return static_cast<TColor>(result);
}

std::vector<TColor> TfrmToastPopUp::GradientLines(std::int32_t size) const {
  std::vector<TColor> lines;
  // Both ends are included, so size 2 gives three lines, the first in the first colour and the
  // last in the second.
  for (std::int32_t i = 0; i <= size; ++i) {
    lines.push_back(CalcColorIndex(gradient_color1_, gradient_color2_, i + 1, size + 1));
  }
  return lines;
}

void TfrmToastPopUp::CopySettings(const TToastDesktop& desktop) {
  const TToastPopUp& from = owner_;
  // Sizes are given for 96 pixels per inch: at 144 a width of 148 becomes 222.
  full_width_ = MulDiv(from.Width, desktop.PixelsPerInch, 96);
  full_height_ = MulDiv(from.Height, desktop.PixelsPerInch, 96);
  text_ = from.Text;
  url_ = from.URL;
  title_ = from.Title;
  timeout_s_ = from.TimeOut;
  allow_scroll_ = (from.Options & popAllowScroll) != 0;
  auto_open_url_ = (from.Options & popAutoOpenURL) != 0;
  allow_hyperlink_title_ = (from.Options & popAllowHyperlinkTitle) != 0;
  // A step of at least 1 is needed, since with 0 the window would not reach full size or scroll
  // away.
  scroll_speed_ = std::clamp(from.ScrollSpeed, 1, 100);
  gradient_color1_ = from.GradientColor1;
  gradient_color2_ = from.GradientColor2;
  gradient_orientation_ = from.GradientOrientation;
  text_alignment_ = from.TextAlignment;
  popup_start_x_ = from.PopupStartX;
  popup_start_y_ = from.PopupStartY;
}

void TfrmToastPopUp::PopUp(const TToastDesktop& desktop) {
  work_area_ = desktop.WorkArea;
  const TTaskbarEdge found = desktop.Taskbar ? EdgeOfTaskbar(*desktop.Taskbar) : kEdgeUnknown;
  // Without a panel to tell the edge, the window keeps to the bottom-right corner of the work
  // area, as beside a bottom taskbar, so it still slides, times out and closes by itself.
  edge_ = found == kEdgeUnknown ? kEdgeBottom : found;
  const std::int32_t width = full_width_;
  const std::int32_t height = full_height_;
  TToastPopUp& component = owner_;
  const TRect& area = work_area_;
  std::int32_t x = 0;
  std::int32_t y = 0;
  switch (edge_) {
    case kEdgeLeft:
      x = area.Left + popup_start_x_;
      y = area.Bottom - popup_start_y_ - height - component.stack_offset_;
      break;
    case kEdgeTop:
      x = area.Right - width - popup_start_x_;
      y = area.Top + popup_start_y_ + component.stack_offset_;
      break;
    default:
      // In a work area of 1920 x 1040, a 148 x 121 window with margins 16 and 2 lands at 1756,
      // 917. With cascading and a PopupMarge of 2 the offset becomes 123, so the next one has its
      // top at 794.
      x = area.Right - width - popup_start_x_;
      y = area.Bottom - popup_start_y_ - height - component.stack_offset_;
      break;
  }
  // Kept before the shared offset moves on, because ScrollIn needs this window's own offset to
  // work out its final top.
  own_stack_offset_ = component.stack_offset_;
  if ((component.Options & popCascadePopups) != 0) {
    component.stack_offset_ += height + component.PopupMarge;
  } else {
    component.stack_offset_ = 0;
  }
  link_visible_ = auto_open_url_;

  // A negative time-out counts as 0, and a TTimer with interval 0 does not run, so such a window
  // stays until something closes it.
  tmrExit.SetInterval(static_cast<std::uint32_t>(std::max(timeout_s_, 0)) * 1000u);
  Placement.Left = x;
  Placement.Top = y;
  Placement.Width = width;
  Placement.Height = height;
  // The window starts one pixel thick on the side it slides from. On the right and bottom its
  // origin moves to the far side, so the top of 917 above starts at 1038 and then decreases.
  if (allow_scroll_) {
    switch (edge_) {
      case kEdgeLeft: Placement.Width = 1; break;
      case kEdgeTop: Placement.Height = 1; break;
      case kEdgeRight:
        Placement.Left += width;
        Placement.Width = 1;
        break;
      default:
        Placement.Top += height;
        Placement.Height = 1;
        break;
    }
    tmrScroll.SetEnabled(true);
  } else {
    tmrExit.SetEnabled(true);
  }
  Show();
}

void TfrmToastPopUp::ScrollIn() {
  const std::int32_t step = scroll_speed_;
  const bool horizontal = edge_ == kEdgeLeft || edge_ == kEdgeRight;
  const std::int32_t size = horizontal ? Placement.Width : Placement.Height;
  const std::int32_t full = horizontal ? full_width_ : full_height_;
  // The last step sets the exact size and origin, as the steps need not divide the size evenly: a
  // height of 121 at speed 9 goes 1, 10, up to 118, and the 14th tick completes it.
  if (size + step >= full) {
    Placement.Width = full_width_;
    Placement.Height = full_height_;
    if (edge_ == kEdgeRight) Placement.Left = work_area_.Right - popup_start_x_ - full_width_;
    if (edge_ == kEdgeBottom) {
      Placement.Top = work_area_.Bottom - popup_start_y_ - full_height_ - own_stack_offset_;
    }
    tmrScroll.SetEnabled(false);
    // The time-out starts counting only now, so the time spent sliding in is not part of it.
    tmrExit.SetEnabled(true);
  } else {
    switch (edge_) {
      case kEdgeLeft: Placement.Width += step; break;
      case kEdgeTop: Placement.Height += step; break;
      case kEdgeRight:
        Placement.Left -= step;
        Placement.Width += step;
        break;
      default:
        Placement.Top -= step;
        Placement.Height += step;
        break;
    }
  }
  Changed();
}

void TfrmToastPopUp::TimeOutElapsed() {
  // TTimer repeats, so it is switched off to make the time-out fire once.
  tmrExit.SetEnabled(false);
  const std::uint32_t interval_ms = tmrExit.Interval();
  // With whole seconds, 31 is the longest time-out that closes the window; 32 gives 32000 ms and
  // returns here.
  if (interval_ms == 0 || interval_ms >= kLongestTimeOutMs) return;
  if (allow_scroll_) {
    tmrScrollDown.SetEnabled(true);
  } else {
    DoCloseWindow();
  }
}

void TfrmToastPopUp::ScrollOut() {
  const std::int32_t step = scroll_speed_;
  const bool horizontal = edge_ == kEdgeLeft || edge_ == kEdgeRight;
  const std::int32_t size = horizontal ? Placement.Width : Placement.Height;
  // The window closes instead of shrinking to zero or a negative size.
  if (size - step <= 0) {
    tmrScrollDown.SetEnabled(false);
    DoCloseWindow();
    return;
  }
  switch (edge_) {
    case kEdgeLeft: Placement.Width -= step; break;
    case kEdgeTop: Placement.Height -= step; break;
    case kEdgeRight:
      Placement.Left += step;
      Placement.Width -= step;
      break;
    default:
      Placement.Top += step;
      Placement.Height -= step;
      break;
  }
  Changed();
}

void TfrmToastPopUp::DoCloseWindow() {
  // A second close, such as ClosePopUps after a click, must not lower the component's count again.
  if (closed_) return;
  Hide();
  // Inside a click handler the close stops here, and RaiseThenClose calls again once the handler
  // has returned.
  if (!free_on_close_) return;
  closed_ = true;
  // The object lives on until the posted release runs, so its timers are stopped to keep them from
  // ticking in a closed window.
  tmrExit.SetEnabled(false);
  tmrScroll.SetEnabled(false);
  tmrScrollDown.SetEnabled(false);
  owner_.ReleaseWindow(*this);
}

template <typename Event>
void TfrmToastPopUp::RaiseThenClose(Event&& event) {
  // A close asked for inside the handler only hides the window; it is freed after.
  free_on_close_ = false;
  event();
  // The flag is restored before the call below, which would otherwise only hide the window and
  // leave it unreleased.
  free_on_close_ = true;
  DoCloseWindow();
}

void TfrmToastPopUp::ClickText() { DoCloseWindow(); }

void TfrmToastPopUp::ClickBackground() {
  RaiseThenClose([this] {
    if (owner_.OnClick) owner_.OnClick();
  });
}

void TfrmToastPopUp::ClickLink() {
  RaiseThenClose([this] {
    // Without the title option the link acts like the background and raises OnClick. With it,
    // OnURLClick runs before the address is opened.
    if (allow_hyperlink_title_) {
      if (owner_.OnURLClick) owner_.OnURLClick(*this, url_);
      if (auto_open_url_ && owner_.OpenURL) owner_.OpenURL(url_);
    } else if (owner_.OnClick) {
      owner_.OnClick();
    }
  });
}

}  // namespace classlib

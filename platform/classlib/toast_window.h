// TfrmToastPopUp, one popup notification window: a copy of its component's settings at show
// time, its place and size while it slides in and out (10 ms steps of ScrollSpeed pixels),
// its time-out, and the clicks on its parts. Made and freed only by TToastPopUp. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/form.h"
#include "platform/classlib/timer.h"
#include "platform/classlib/toast_popup.h"

namespace classlib {

class TfrmToastPopUp : public TForm {
 public:
  TfrmToastPopUp(TToastPopUp& owner, TViewFactory* views, MessageLoop& loop);

  // The colour of step index (1..count) of a gradient from c1 (index 1) to c2 (index count).
  static TColor CalcColorIndex(TColor c1, TColor c2, std::int32_t index, std::int32_t count);

  // What the window shows.
  const std::string& Title() const { return title_; }
  const std::string& Text() const { return text_; }
  const std::string& URL() const { return url_; }
  static constexpr char kLinkText[] = "Visit Website";
  bool LinkVisible() const { return link_visible_; }
  TColor GradientColor1() const { return gradient_color1_; }
  TColor GradientColor2() const { return gradient_color2_; }
  TGradientOrientation GradientOrientation() const { return gradient_orientation_; }
  const TToastPopUp& Component() const { return owner_; }
  TTextAlignment TextAlignment() const { return text_alignment_; }
  // The size at full extent (scaled for the screen), and the edge it slides from.
  std::int32_t FullWidth() const { return full_width_; }
  std::int32_t FullHeight() const { return full_height_; }
  TTaskbarEdge Edge() const { return edge_; }
  std::int32_t OwnStackOffset() const { return own_stack_offset_; }
  std::uint32_t ExitIntervalMs() const { return tmrExit.Interval(); }

  // The background's colours, one per row (vertical) or column (horizontal) of the picture:
  // rows 0..size inclusive, as the window draws them.
  std::vector<TColor> GradientLines(std::int32_t size) const;

  // What the user does: a click on the text or title, on the background or icon, on the link.
  void ClickText();
  void ClickBackground();
  void ClickLink();

 private:
  friend class TToastPopUp;
  void CopySettings(const TToastDesktop& desktop);
  void PopUp(const TToastDesktop& desktop);
  void ScrollIn();
  void ScrollOut();
  void TimeOutElapsed();
  // The class library's close of this window: freed (or only hidden inside an event handler).
  void DoCloseWindow();
  // Runs a click event with freeing held off, then closes.
  template <typename Event>
  void RaiseThenClose(Event&& event);

  TToastPopUp& owner_;
  TRect work_area_;
  std::string title_, text_, url_;
  std::int32_t timeout_s_ = 0;
  bool allow_scroll_ = false;
  bool auto_open_url_ = false;
  bool allow_hyperlink_title_ = false;
  std::int32_t scroll_speed_ = 1;
  TColor gradient_color1_ = 0, gradient_color2_ = 0;
  TGradientOrientation gradient_orientation_ = mbVertical;
  TTextAlignment text_alignment_ = taCenter;
  std::int32_t full_width_ = 0, full_height_ = 0;
  TTaskbarEdge edge_ = kEdgeUnknown;
  std::int32_t own_stack_offset_ = 0;
  bool link_visible_ = false;
  bool free_on_close_ = true;
  bool closed_ = false;
  std::int32_t popup_start_x_ = 0, popup_start_y_ = 0;

  TTimer tmrExit;
  TTimer tmrScroll;
  TTimer tmrScrollDown;
};

}  // namespace classlib

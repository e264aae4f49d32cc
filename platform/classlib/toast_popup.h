// TToastPopUp, the popup notifier: each ShowPopUp opens a small window (TfrmToastPopUp) at the
// work area's corner beside the taskbar that slides out of the taskbar's edge, stays TimeOut
// seconds, slides back and frees itself; with popCascadePopups new windows stack away from the
// taskbar. The component owns its windows and closes only those (never other programs'
// popups). The owner supplies what the desktop says (work area, taskbar, pixel density).
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/bitmap.h"
#include "platform/classlib/color.h"
#include "platform/classlib/font.h"
#include "platform/classlib/message_loop.h"
#include "platform/classlib/rect.h"

namespace classlib {

class TfrmToastPopUp;
class TViewFactory;

// The taskbar's edge of the screen.
enum TTaskbarEdge : int { kEdgeUnknown = -1, kEdgeLeft = 0, kEdgeTop = 1, kEdgeRight = 2,
                          kEdgeBottom = 3 };

enum TToastPopupOption : std::uint8_t {
  popAutoOpenURL = 1 << 0,
  popSystemFont = 1 << 1,  // no effect
  popCascadePopups = 1 << 2,
  popAllowScroll = 1 << 3,
  popAllowHyperlink = 1 << 4,  // no effect
  popAllowHyperlinkTitle = 1 << 5,
};
using TToastPopupOptions = std::uint8_t;

enum TGradientOrientation { mbHorizontal, mbVertical };
enum TBackgroundDrawMethod { dmActualSize, dmTile, dmFit };
enum TTextAlignment { taLeftJustify, taRightJustify, taCenter };

// What the desktop says at the moment of a show.
struct TToastDesktop {
  TRect WorkArea;
  // The taskbar's (panel's) rectangle; nothing when the desktop cannot tell.
  std::optional<TRect> Taskbar;
  std::int32_t PixelsPerInch = 96;
};

// The taskbar's edge from its rectangle: a bar that starts at its screen's top-left corner is
// on the left when it is taller than wide, else on the top; otherwise it is at the bottom when
// it starts further right than down, else on the right.
TTaskbarEdge EdgeOfTaskbar(const TRect& taskbar);

class TToastPopUp {
 public:
  // The factory, when given, makes each window's view; loop and factory outlive the component.
  explicit TToastPopUp(TViewFactory* views = nullptr, MessageLoop& loop = MainLoop());
  ~TToastPopUp();
  TToastPopUp(const TToastPopUp&) = delete;
  TToastPopUp& operator=(const TToastPopUp&) = delete;

  std::string Text = "text";
  std::string URL = "https://example.invalid/";
  TBitmap IconBitmap;
  std::int32_t IconLeft = 8;
  std::int32_t IconTop = 8;
  std::int32_t TimeOut = 10;  // seconds
  std::int32_t Width = 148;   // at 96 pixels per inch
  std::int32_t Height = 121;
  TColor GradientColor1 = 16764057;
  TColor GradientColor2 = clWhite;
  TGradientOrientation GradientOrientation = mbVertical;
  std::int32_t ScrollSpeed = 9;  // pixels per 10 ms step, 1..100
  TFont Font;
  TFont HoverFont{"Tahoma", 8, fpDefault, fsBold | fsUnderline, 0xFF0000};
  TFont TitleFont{"Tahoma", 8, fpDefault, fsBold, clWindowText};
  std::string Title = "title";
  TToastPopupOptions Options = popAutoOpenURL | popCascadePopups | popAllowScroll |
                               popAllowHyperlink | popAllowHyperlinkTitle;
  TTextAlignment TextAlignment = taCenter;
  TBackgroundDrawMethod BackgroundDrawMethod = dmActualSize;
  std::int32_t PopupMarge = 2;
  std::int32_t PopupStartX = 16;
  std::int32_t PopupStartY = 2;
  TBitmap BackgroundImage;

  std::function<void()> OnClick;
  std::function<void(TfrmToastPopUp& sender, const std::string& url)> OnURLClick;
  // Opens an address through the desktop (popAutoOpenURL).
  std::function<void(const std::string& url)> OpenURL;
  // What the desktop says; without it a 1920 x 1080 screen with a bottom panel is assumed.
  std::function<TToastDesktop()> Desktop;

  // False when the stacked windows leave no room for another one.
  bool ShowPopUp();
  // Closes every window this component opened.
  void ClosePopUps();
  TTaskbarEdge GetEdge() const;

  // The windows shown and not yet freed, oldest first.
  std::vector<TfrmToastPopUp*> Windows() const;
  std::int32_t PopupCount() const { return popup_count_; }
  std::int32_t StackOffset() const { return stack_offset_; }

 private:
  friend class TfrmToastPopUp;
  TToastDesktop ReadDesktop() const;
  // A closed window is freed from the loop, never inside its own timer or click handler.
  void ReleaseWindow(TfrmToastPopUp& window);

  TViewFactory* views_;
  MessageLoop& loop_;
  std::int32_t popup_count_ = 0;   // FPopupCount
  std::int32_t stack_offset_ = 0;  // FStackOffset
  TTaskbarEdge last_edge_ = kEdgeLeft;  // FLastEdge starts at 0
  std::vector<std::unique_ptr<TfrmToastPopUp>> windows_;
  // Tested by posted releases: the component may be gone when they run.
  std::shared_ptr<TToastPopUp*> self_;
};

}  // namespace classlib

// TImageEnView, an image view as a model: the picture it shows, whether a large picture is
// shrunk to fit (auto-shrink), the zoom percentage the view reports back and the description
// fields a saved file carries. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/classlib/bitmap.h"
#include "platform/classlib/control.h"
#include "platform/classlib/image_io_params.h"
#include "platform/classlib/view.h"

namespace classlib {

class TImageEnView : public TControl {
 public:
  explicit TImageEnView(std::string name) : TControl(std::move(name)) {}

  const TBitmap& Bitmap() const { return bitmap_; }
  void SetBitmap(TBitmap bitmap);
  void Clear() { SetBitmap(TBitmap()); }
  // Decodes a picture file (PNG, JPEG, BMP); false, and an empty view, when it is none.
  bool LoadFromFile(const std::string& path);

  bool AutoShrink = true;
  // The percentage the picture is drawn at; the view sets it when it fits the picture.
  double Zoom = 100.0;
  // Whether the fast linear filter smooths a picture drawn below its size.
  bool FastLinearFilter = true;
  // The view's report of the percentage it now draws at (it fitted the picture to its size,
  // or the user zoomed with the mouse); OnZoom runs when the zoom changed.
  void ZoomChangedByView(double zoom);
  std::function<void(TImageEnView&)> OnZoom;
  // The description fields written with the picture when it is saved to a file.
  TImageIOParams IOParams;

  // The mouse zooms (Ctrl with the wheel) and scrolls (dragging) the picture.
  bool MouseZoom = true;
  bool MouseScroll = true;
  // Ctrl with the wheel: each step (positive: away from the user) zooms in by a quarter, each
  // negative step out, between kMinZoom and kMaxZoom percent. The picture then keeps that zoom,
  // also where it would be shrunk to fit, until another picture comes or FitAgain.
  void WheelZoom(int steps);
  bool ZoomedByUser() const { return zoomed_by_user_; }
  // Shrinking to fit applies again (the fit mode was chosen anew).
  void FitAgain() { zoomed_by_user_ = false; }
  static constexpr double kMinZoom = 1.0;
  static constexpr double kMaxZoom = 3200.0;
  static constexpr double kWheelStepFactor = 1.25;

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }
  void Update() {
    if (view_) view_->Refresh();
  }

 private:
  TBitmap bitmap_;
  bool zoomed_by_user_ = false;
  std::unique_ptr<TView> view_;
};

// A packed device-independent bitmap (the clipboard's CF_DIB or CF_DIBV5: an info header,
// colour table or masks, then the pixels) decoded; nothing when the bytes are not one.
std::optional<TBitmap> DecodePackedDib(const std::string& bytes);

}  // namespace classlib

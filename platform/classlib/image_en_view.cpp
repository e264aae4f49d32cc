/*
 * Holds the shown picture and turns wheel steps into a zoom percentage. Loading a file and
 * clearing both go through SetBitmap, which ends the user's own zoom.
 */
#include "platform/classlib/image_en_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/classlib/image_decoders.h"
#include "platform/classlib/packed_dib.h"

namespace classlib {

void TImageEnView::SetBitmap(TBitmap bitmap) {
  bitmap_ = std::move(bitmap);
  zoomed_by_user_ = false;
  Update();
}

void TImageEnView::WheelZoom(int steps) {
  if (!MouseZoom || steps == 0 || bitmap_.Empty()) return;
  // From 100, two steps up give 156.25 and one step down gives 80.
  const double zoom = std::clamp(Zoom * std::pow(kWheelStepFactor, steps), kMinZoom, kMaxZoom);
  // Set before OnZoom can run, so its handler already sees ZoomedByUser() as true.
  zoomed_by_user_ = true;
  ZoomChangedByView(zoom);
  Update();
}

void TImageEnView::ZoomChangedByView(double zoom) {
  if (zoom == Zoom) return;
  Zoom = zoom;
  if (OnZoom) OnZoom(*this);
}

bool TImageEnView::LoadFromFile(const std::string& path) {
  std::optional<TBitmap> picture = LoadImageFile(path);
  // A failed load also replaces the old picture, with an empty one.
  SetBitmap(picture ? std::move(*picture) : TBitmap());
  return picture.has_value();
}

std::optional<TBitmap> DecodePackedDib(const std::string& bytes) {
  const std::optional<std::vector<std::uint8_t>> file = BmpFileFromDib(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!file) return std::nullopt;
  return DecodeBmp(*file);
}

}  // namespace classlib

/*
 * Scales sizes by dpi / 96 and redraws pictures for the scaled size. StretchesForDpi alone
 * decides, for lists and glyphs alike, whether the pixels grow with the cell.
 */
#include "platform/classlib/high_dpi.h"

#include <vector>

#include "platform/classlib/rect.h"

namespace classlib {

std::int32_t ScaleForDpi(std::int32_t value, std::int32_t dpi) {
  return MulDiv(value, dpi, kDesignDpi);
}

std::int32_t KvbHighDpiFixHeight(std::int32_t pixels, std::int32_t dpi) {
  return dpi <= kDesignDpi ? pixels : ScaleForDpi(pixels, dpi);
}

// The division drops the fraction before the comparison: 144 dpi gives 150 and does not stretch,
// 145 gives 151 and does.
bool StretchesForDpi(std::int32_t dpi) { return dpi != kDesignDpi && dpi * 100 / kDesignDpi > 150; }

void ResizeImageListImagesforHighDPI(TCustomImageList& list, std::int32_t dpi) {
  if (dpi == kDesignDpi) return;
  std::vector<TBitmap> pictures;
  // Copied before SetSize, so the refill below does not depend on what resizing does to the list's
  // pictures.
  for (std::int32_t i = 0; i < list.Count(); ++i) pictures.push_back(list.Get(i));
  const std::int32_t cell = ScaleForDpi(kDesignImageSize, dpi);
  list.SetSize(cell, cell);
  const TPixel transparent{0, 0, 0, 0};
  for (const TBitmap& picture : pictures) {
    const TBitmap design = (picture.Width() == kDesignImageSize && picture.Height() == kDesignImageSize)
                               ? picture
                               : ResampleLinear(picture, kDesignImageSize, kDesignImageSize);
    list.Add(StretchesForDpi(dpi) ? ResampleLinear(design, cell, cell)
                                  : CenterOnCanvas(design, cell, cell, transparent));
  }
}

TBitmap ScaleButtonGlyph(const TBitmap& glyph, std::int32_t glyph_count, std::int32_t dpi) {
  if (!StretchesForDpi(dpi) || glyph.Empty()) return glyph;
  if (glyph_count < 1) glyph_count = 1;
  // At 192 dpi the size is 32, so a strip of 2 glyphs becomes 64 x 32.
  const std::int32_t size = ScaleForDpi(kDesignImageSize, dpi);
  return ResampleLinear(glyph, glyph_count * size, size);
}

}  // namespace classlib

// High-density screens for the forms: sizes scaled from the 96 pixels per inch the forms are
// drawn at, image lists rebuilt in cells of the scaled size (their 16-pixel pictures stretched
// above 150 %, centred below), and button glyphs scaled only above 150 %. Plain functions.
#pragma once

#include <cstdint>

#include "platform/classlib/bitmap.h"
#include "platform/classlib/image_list.h"

namespace classlib {

inline constexpr std::int32_t kDesignDpi = 96;
// The size of the pictures image lists and glyphs are drawn at.
inline constexpr std::int32_t kDesignImageSize = 16;

// value x dpi / 96, rounded to nearest.
std::int32_t ScaleForDpi(std::int32_t value, std::int32_t dpi);
// The scaled size above 96 dpi; the size itself at 96 dpi or less.
std::int32_t KvbHighDpiFixHeight(std::int32_t pixels, std::int32_t dpi);
// Whether glyphs and pictures are stretched: only above 150 % (dpi x 100 / 96 > 150).
bool StretchesForDpi(std::int32_t dpi);

// Rebuilds the list in cells of 16 scaled; nothing at 96 dpi. Each picture is first drawn at
// 16 x 16, then stretched over the cell above 150 % or centred in it below.
void ResizeImageListImagesforHighDPI(TCustomImageList& list, std::int32_t dpi);
// A button's glyph strip (glyph_count pictures side by side; 1 when unknown) stretched to
// glyph_count x s wide and s high, s being 16 scaled; unchanged unless StretchesForDpi, and an
// empty glyph stays empty.
TBitmap ScaleButtonGlyph(const TBitmap& glyph, std::int32_t glyph_count, std::int32_t dpi);

}  // namespace classlib

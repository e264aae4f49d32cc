// Writing a TBitmap as a picture file's bytes: PNG (libpng, 8-bit RGBA, with text fields) and
// BMP (24-bit, bottom-up). Never throws for a valid bitmap; an empty bitmap gives nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/bitmap.h"

namespace classlib {

// Each text is a PNG tEXt field (keyword, Latin-1 text), such as "Description" and "Comment".
std::vector<std::uint8_t> EncodePng(const TBitmap& picture,
                                    const std::vector<std::pair<std::string, std::string>>& texts);
std::vector<std::uint8_t> EncodeBmp(const TBitmap& picture);

}  // namespace classlib

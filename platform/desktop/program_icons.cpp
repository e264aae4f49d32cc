/*
 * Turns a window's icon property into one square RGBA picture in three passes: list the entries
 * that fit, choose the best one for the wanted size, then sample it onto a transparent canvas.
 */
#include "platform/desktop/program_icons.h"

#include <algorithm>

namespace desktop {
namespace {

// A window's icon side beyond this is no icon (it bounds the arithmetic, too).
constexpr std::uint64_t kMaxIconSide = 4096;

}  // namespace

IconPicture PickNetWmIcon(const std::vector<std::uint64_t>& items, std::int32_t pixels) {
  IconPicture picture;
  if (pixels <= 0) return picture;
  struct Entry {
    std::uint64_t width, height;
    std::size_t first;  // the item of its first pixel
  };
  std::vector<Entry> entries;
  for (std::size_t at = 0; at + 2 <= items.size();) {
    const std::uint64_t width = items[at];
    const std::uint64_t height = items[at + 1];
    // The side limit is tested before the product, which therefore stays at or below 4096 x 4096
    // and cannot wrap; the loop condition keeps the subtraction from going below zero. A bad entry
    // ends the walk because its size is what locates the next one.
    if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide ||
        width * height > items.size() - at - 2) {
      break;
    }
    entries.push_back({width, height, at + 2});
    at += 2 + static_cast<std::size_t>(width * height);
  }
  if (entries.empty()) return picture;
  const auto side = static_cast<std::uint64_t>(pixels);
  const Entry* chosen = nullptr;
  for (const Entry& entry : entries) {
    const bool large_enough = std::min(entry.width, entry.height) >= side;
    if (chosen == nullptr) {
      chosen = &entry;
      continue;
    }
    const bool chosen_large = std::min(chosen->width, chosen->height) >= side;
    const std::uint64_t area = entry.width * entry.height;
    const std::uint64_t chosen_area = chosen->width * chosen->height;
    // With side 32 and entries of 16, 48 and 64, the 16 is taken first, the 48 replaces it as
    // large enough, and the 64 loses for having more area. Strict comparisons keep the earlier of
    // two equals.
    if (large_enough ? (!chosen_large || area < chosen_area) : (!chosen_large && area > chosen_area)) {
      chosen = &entry;
    }
  }
  // The longer side fills the square.
  const std::uint64_t longer = std::max(chosen->width, chosen->height);
  // A 64 x 32 entry on a side of 32 is drawn 32 x 16 with 8 empty rows above. The minimum of 1
  // keeps a very thin icon from rounding away to nothing.
  const std::uint64_t drawn_width = std::max<std::uint64_t>(1, chosen->width * side / longer);
  const std::uint64_t drawn_height = std::max<std::uint64_t>(1, chosen->height * side / longer);
  const std::uint64_t left = (side - drawn_width) / 2;
  const std::uint64_t top = (side - drawn_height) / 2;
  picture.pixels = pixels;
  picture.rgba.assign(static_cast<std::size_t>(side * side * 4), 0);
  for (std::uint64_t y = 0; y < drawn_height; ++y) {
    for (std::uint64_t x = 0; x < drawn_width; ++x) {
      // Nearest-pixel sampling: x stays below drawn_width, so from_x stays below the entry's
      // width.
      const std::uint64_t from_x = x * chosen->width / drawn_width;
      const std::uint64_t from_y = y * chosen->height / drawn_height;
      const std::uint64_t argb = items[chosen->first + static_cast<std::size_t>(from_y * chosen->width + from_x)];
      const auto at = static_cast<std::size_t>(((top + y) * side + left + x) * 4);
      picture.rgba[at] = static_cast<std::uint8_t>(argb >> 16);
      picture.rgba[at + 1] = static_cast<std::uint8_t>(argb >> 8);
      picture.rgba[at + 2] = static_cast<std::uint8_t>(argb);
      picture.rgba[at + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
  }
  return picture;
}

}  // namespace desktop

/*
 * Keeps a cache of thumbnails as two lists in step: entry i names the file whose picture stands at
 * position i of the image list. A lookup stamps the entry it finds with the current generation, or
 * loads, scales and appends a new picture. A purge later removes the entries whose stamps have
 * fallen too far behind, so additions and removals must always touch both lists at the same
 * position.
 */
#include "util/file_thumb_image_list.h"

#include <algorithm>
#include <optional>

#include "platform/classlib/image_decoders.h"
#include "util/kv_existence.h"

namespace {

constexpr TColor kFrameColor = 0x808080;

}  // namespace

namespace util {

// Scales by the side that limits, keeping the proportions; enlarge then stretches the other side
// by up to a quarter of the smaller list dimension. A 400 x 100 picture in a 32 x 32 list becomes
// 32 x 8, or 32 x 16 with enlarge. Both w and h are divisors, and AddNewImage refuses pictures
// where either is below 1.
ThumbnailSize FittedThumbnailSize(std::int32_t w, std::int32_t h, std::int32_t width,
                                  std::int32_t height, bool enlarge) {
  double scaled_width = 0;
  double scaled_height = 0;
  const bool width_limits = static_cast<double>(w) / h > static_cast<double>(width) / height;
  if (width_limits) {
    scaled_width = width;
    scaled_height = static_cast<double>(h) * width / w;
  } else {
    scaled_height = height;
    scaled_width = static_cast<double>(w) * height / h;
  }
  if (enlarge) {
    const std::int32_t growth = std::min(width, height) / 4;
    if (width_limits) {
      scaled_height = std::min(scaled_height + growth, static_cast<double>(height));
    } else {
      scaled_width = std::min(scaled_width + growth, static_cast<double>(width));
    }
  }
  // A very thin picture would round to nothing: keep one pixel of it.
  return {std::max(static_cast<std::int32_t>(scaled_width), 1),
          std::max(static_cast<std::int32_t>(scaled_height), 1)};
}

}  // namespace util

FileThumbImageListHelperT::FileThumbImageListHelperT() {
  // The entries only index the pictures: no name bookkeeping.
  entries_.mark_duplicates = false;
}

void FileThumbImageListHelperT::Clear() {
  entries_.clearEntries();
  if (image_list_ != nullptr) image_list_->Clear();
}

std::int32_t FileThumbImageListHelperT::GetImageIndex(const std::string& path, bool addIfMissing) {
  for (std::int32_t i = entries_.getEntryCount() - 1; i >= 0; --i) {
    ConfigEntry& entry = entries_.getEntry(i);
    if (entry.getFilePath() != path) continue;
    // The fresh stamp is what keeps a picture in use from being purged.
    entry.setGeneration(generation_);
    return i;
  }
  return addIfMissing ? AddNewImage(path) : -1;
}

std::int32_t FileThumbImageListHelperT::PurgeOlderThan(std::uint32_t age) {
  // Keeps the unsigned subtraction below from wrapping.
  if (generation_ < age) return 0;
  std::int32_t removed = 0;
  // Walking from the back leaves the positions still to be visited unchanged by a removal. At
  // generation 5 with age 2, stamps up to 3 go, while 4 and 5 stay.
  for (std::int32_t i = entries_.getEntryCount() - 1; i >= 0; --i) {
    // stamp + age <= generation, without overflowing the stamp.
    if (entries_.getEntry(i).getGeneration() > generation_ - age) continue;
    entries_.removeEntry(i);
    if (image_list_ != nullptr) image_list_->Delete(i);
    ++removed;
  }
  return removed;
}

std::int32_t FileThumbImageListHelperT::AddNewImage(const std::string& path) {
  // Both lists stay untouched until the picture has loaded, so a failure adds nothing and a later
  // request tries the file again.
  if (image_list_ == nullptr || !KV_FileExists(path.c_str())) return -1;
  std::optional<TBitmap> loaded = classlib::LoadImageFile(path);
  if (!loaded || loaded->Width() < 1 || loaded->Height() < 1) return -1;
  view_ = std::move(*loaded);

  image_list_->Add(MakeThumbnail(view_, image_list_->Width(), image_list_->Height()));
  ConfigEntry* entry = entries_.addFoundFile("", path, nullptr);
  if (entry != nullptr) entry->setGeneration(generation_);
  view_.Clear();
  return entries_.getEntryCount() - 1;
}

TBitmap FileThumbImageListHelperT::MakeThumbnail(const TBitmap& picture, std::int32_t width,
                                                 std::int32_t height) const {
  // Filling ignores the proportions and covers the whole size, so no canvas is needed.
  if (stretch_mode_ == kStretchFill) {
    TBitmap filled = classlib::ResampleLinear(picture, width, height);
    classlib::DrawFrame(filled, kFrameColor);
    return filled;
  }
  const util::ThumbnailSize size = util::FittedThumbnailSize(
      picture.Width(), picture.Height(), width, height, stretch_mode_ == kStretchFitAndEnlarge);
  TBitmap scaled = classlib::ResampleLinear(picture, size.width, size.height);
  classlib::DrawFrame(scaled, kFrameColor);
  return classlib::CenterOnCanvas(scaled, width, height, classlib::PixelOfColor(clBtnFace, 0));
}

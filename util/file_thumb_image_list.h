// FileThumbImageListHelperT: thumbnails of image files in an image list, with a parallel list
// of the files they were made from, so a menu can show a picture clip's picture. Each
// thumbnail is made once and reused while its file keeps being asked for; the ones not asked
// for during the last few menu fills are dropped (generations). GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/bitmap.h"
#include "platform/classlib/image_list.h"
#include "util/config_manager.h"

class FileThumbImageListHelperT {
 public:
  // How a picture is fitted to the list's size.
  static constexpr std::int32_t kStretchFit = 0;
  static constexpr std::int32_t kStretchFitAndEnlarge = 1;
  static constexpr std::int32_t kStretchFill = 2;

  FileThumbImageListHelperT();

  // The list that receives the thumbnails; not owned, may be null. Its size is the
  // thumbnails' size.
  void setImageList(TCustomImageList* imageList) { image_list_ = imageList; }
  TCustomImageList* getImageList() const { return image_list_; }
  void setStretchMode(std::int32_t mode) { stretch_mode_ = mode; }
  std::int32_t getStretchMode() const { return stretch_mode_; }
  std::uint32_t getGeneration() const { return generation_; }

  // Drops every entry and empties the image list.
  void Clear();
  void NewGeneration() { ++generation_; }

  // The index of path's thumbnail (searched from the last entry, exact path), stamped with
  // the current generation; when missing, with addIfMissing the result of AddNewImage, else -1.
  std::int32_t GetImageIndex(const std::string& path, bool addIfMissing);

  // Removes every entry, with its picture, whose stamp plus age is at most the current
  // generation; nothing while the generation is below age. Returns how many went.
  std::int32_t PurgeOlderThan(std::uint32_t age);

  // Makes and appends the thumbnail of a picture file; -1 when the file is missing or is not
  // a picture, or there is no image list.
  std::int32_t AddNewImage(const std::string& path);

  std::int32_t getEntryCount() const { return entries_.getEntryCount(); }

 private:
  // The picture fitted to width x height by the stretch mode, framed, on its canvas.
  TBitmap MakeThumbnail(const TBitmap& picture, std::int32_t width, std::int32_t height) const;

  TCustomImageList* image_list_ = nullptr;
  std::uint32_t generation_ = 0;
  std::int32_t stretch_mode_ = kStretchFit;
  // Used only as an indexed list: entry i describes picture i of the image list.
  KvConfigManager<ConfigEntry> entries_;
  // The scratch picture a file is loaded into; empty between calls.
  TBitmap view_;
};

namespace util {

// The size a w x h picture is scaled to in a width x height list by stretch mode 0 or 1
// (before it is centred on the canvas): never below 1 x 1.
struct ThumbnailSize {
  std::int32_t width;
  std::int32_t height;
};
ThumbnailSize FittedThumbnailSize(std::int32_t w, std::int32_t h, std::int32_t width,
                                  std::int32_t height, bool enlarge);

}  // namespace util

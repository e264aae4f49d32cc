// The bytes this process last wrote for a file's buffers, by buffer number. They are what the
// file holds there for as long as nothing else writes it, so a flush's undo takes the bytes it is
// about to overwrite from here instead of reading them back. The owner forgets what a write, a
// cut or another writer may have changed. Bounded: past kMaxBytes a new image is not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace dbe {

class TWrittenImages {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{2} << 20;

  // True when no number's image is known.
  bool Empty() const { return known_ == 0; }
  // The image as the number's; an image of another size than those kept forgets them first
  // (unless some are handed over: the new one is then not kept).
  void Keep(std::int32_t number, std::span<const std::uint8_t> image);
  // The number's image, ImageBytes() long; nullptr when not known.
  const std::uint8_t* Find(std::int32_t number) const;
  std::size_t ImageBytes() const { return image_bytes_; }
  // Forgets the numbers from first up to end (not included).
  void Forget(std::int32_t first, std::int32_t end);
  // Forgets every number; the room stays for the next images.
  void Clear();
  // Clear, and the room goes too (kept while an image is handed over).
  void Release();

  // The number's image handed over as it is, in place of a copy: the number is forgotten, and
  // its next image goes elsewhere, so that the bytes stay as they are until given back
  // (GiveBack). For a flush's undo, which needs the bytes a write is about to cover, and which
  // most often are the image the last flush wrote. nullptr when the number's image is not known.
  const std::uint8_t* HandOver(std::int32_t number);
  // An image HandOver gave is free to take the next image kept.
  void GiveBack(const std::uint8_t* image);
  std::size_t HandedOver() const { return handed_over_; }

 private:
  static constexpr std::size_t kNoRoom = SIZE_MAX;
  struct TSlot {
    std::size_t At = 0;  // into bytes_; kNoRoom while its last image is handed over
    bool Known = false;  // a forgotten number keeps its room for its next image
  };

  // The image copied into room of its own (given back by HandOver's taker, or more of bytes_):
  // where it lies; kNoRoom past the bound.
  std::size_t Place(std::span<const std::uint8_t> image);

  std::unordered_map<std::int32_t, TSlot> slots_;
  // Reserved to kMaxBytes at the first image and never beyond, so that an image handed over
  // stays where it is.
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> free_;  // rooms of images given back
  std::size_t image_bytes_ = 0;
  std::size_t known_ = 0;        // slots with Known set
  std::size_t handed_over_ = 0;  // images not given back yet
};

}  // namespace dbe

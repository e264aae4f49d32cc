// The bytes this process last wrote for a file's buffers, by buffer number. They are what the
// file holds there for as long as nothing else writes it, so a flush's undo takes the bytes it is
// about to overwrite from here instead of reading them back. The owner forgets what a write, a
// cut or another writer may have changed. Bounded: past kMaxBytes a new image is not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // Room for the number's next image, for a writer that makes the image there and writes it
  // from there (no copy kept after the write): the number's own room, unless handed over, else
  // a free one or one cut from the chunks. The number's image is no longer known from here
  // until MarkKnown. nullptr past the bound, as Keep keeps nothing there, and for an image of
  // another size than those kept while some are handed over.
  std::uint8_t* StagingRoom(std::int32_t number, std::size_t image_bytes);
  // The number's room (StagingRoom) holds what the file holds there now.
  void MarkKnown(std::int32_t number);
  // True when room is the number's room (its image known or not).
  bool HoldsRoom(std::int32_t number, const std::uint8_t* room) const;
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
  struct TSlot {
    std::uint8_t* Room = nullptr;  // nullptr while its last image is handed over
    bool Known = false;            // a forgotten number keeps its room for its next image
  };

  // The image copied into room of its own (one given back, or cut from the chunks): where it
  // lies; nullptr past the bound.
  std::uint8_t* Place(std::span<const std::uint8_t> image);
  // Room of its own for an image of ImageBytes(), left as it is; nullptr past the bound.
  std::uint8_t* TakeRoom();
  // Images of another size than those kept: forgotten, unless some are handed over (false).
  bool SetImageBytes(std::size_t image_bytes);
  // Forgets every image and frees every room. Requires: none is handed over.
  void FreeRooms();

  // Rooms are cut from chunks of this size (or of one image, when larger): they never move,
  // and chunks this small come from the heap's reused memory, where a block of the bound would
  // be fresh pages again each time a table is opened.
  static constexpr std::size_t kChunkBytes = 64 * 1024;

  std::unordered_map<std::int32_t, TSlot> slots_;
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
  std::size_t chunk_room_ = 0;  // bytes of the last chunk
  std::size_t chunk_used_ = 0;  // bytes cut from the last chunk
  std::size_t cut_bytes_ = 0;   // bytes of every room cut, up to kMaxBytes
  std::vector<std::uint8_t*> free_;  // rooms of images given back
  std::size_t image_bytes_ = 0;
  std::size_t known_ = 0;        // slots with Known set
  std::size_t handed_over_ = 0;  // images not given back yet
};

}  // namespace dbe

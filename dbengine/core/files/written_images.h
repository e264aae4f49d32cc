// The bytes this process last wrote for a file's buffers, by buffer number. They are what the
// file holds there for as long as nothing else writes it, so a flush's undo takes the bytes it is
// about to overwrite from here instead of reading them back. The owner forgets what a write, a
// cut or another writer may have changed. Bounded: past kMaxBytes a new number is not kept.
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
  // The image as the number's; an image of another size than those kept forgets them first.
  void Keep(std::int32_t number, std::span<const std::uint8_t> image);
  // The number's image, ImageBytes() long; nullptr when not known.
  const std::uint8_t* Find(std::int32_t number) const;
  std::size_t ImageBytes() const { return image_bytes_; }
  // Forgets the numbers from first up to end (not included).
  void Forget(std::int32_t first, std::int32_t end);
  // Forgets every number; the room stays for the next images.
  void Clear();
  // Clear, and the room goes too.
  void Release();

 private:
  struct TSlot {
    std::size_t At = 0;  // into bytes_
    bool Known = false;  // a forgotten number keeps its slot for its next image
  };

  std::unordered_map<std::int32_t, TSlot> slots_;
  std::vector<std::uint8_t> bytes_;
  std::size_t image_bytes_ = 0;
  std::size_t known_ = 0;  // slots with Known set
};

}  // namespace dbe

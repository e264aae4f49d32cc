// The stored images of buffers a file's cache let go of before they reached the file: records a
// transaction appended past the file's end, each written nowhere yet. They are consecutive
// numbers, so their images lie back to back in a few large blocks (no buffer header each), and a
// commit writes them from there as they lie. The images are as the file would hold them
// (encrypted where the table is): a miss loads one as it would load the file's.
// Ownership: the file's cache owns it; the blocks go at Clear, all at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace dbe {

class TAppendedImages {
 public:
  // Bytes of one block at most (and one image at least): below the size the heap maps on its
  // own, so that a block freed at a table's close serves the next transaction's.
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  bool Empty() const { return end_ == first_; }
  // Numbers [First, End) are held; First == End when empty.
  std::int32_t First() const { return first_; }
  std::int32_t End() const { return end_; }
  std::int32_t Count() const { return end_ - first_; }
  bool Holds(std::int32_t number) const { return number >= first_ && number < end_; }
  std::size_t ImageBytes() const { return image_bytes_; }

  // The image of a held number. Requires: Holds(number).
  std::uint8_t* Image(std::int32_t number) {
    const auto at = static_cast<std::size_t>(number - first_);
    return blocks_[at / per_block_].get() + (at % per_block_) * image_bytes_;
  }
  // Room for the image of number End() (of any number when empty, which starts the run there),
  // image_bytes long; the number is held from here on, its bytes the caller's to write. An
  // image size other than the held ones' raises nothing: the caller asks only when empty or
  // with the same size. Nothing changes when the allocation fails.
  // Inline: a transaction's every new record past the cache's room comes here.
  std::uint8_t* Append(std::int32_t number, std::size_t image_bytes) {
    if (left_in_block_ == 0) return AppendInNewPlace(number, image_bytes);
    --left_in_block_;
    std::uint8_t* room = next_room_;
    next_room_ += image_bytes_;
    ++end_;
    return room;
  }
  // Numbers from number on are no longer held (their rooms stay for the next appends).
  void CutFrom(std::int32_t number);
  // Nothing held, and the blocks are freed.
  void Clear();
  // The held images of numbers below end, as runs of consecutive numbers lying back to back:
  // visit(first_number, bytes) for each, in number order.
  template <typename Visit>
  void ForEachRun(std::int32_t end, const Visit& visit) {
    end = end < end_ ? end : end_;
    for (std::int32_t from = first_; from < end;) {
      const auto at = static_cast<std::size_t>(from - first_);
      const std::size_t in_block = per_block_ - at % per_block_;
      const auto count = static_cast<std::int32_t>(
          std::min<std::size_t>(in_block, static_cast<std::size_t>(end - from)));
      visit(from, std::span<const std::uint8_t>(Image(from),
                                                static_cast<std::size_t>(count) * image_bytes_));
      from += count;
    }
  }

 private:
  std::int32_t first_ = 0;
  std::int32_t end_ = 0;
  std::size_t image_bytes_ = 0;
  // Append's slow way: the first image, one in a block not cut yet, or after a cut.
  std::uint8_t* AppendInNewPlace(std::int32_t number, std::size_t image_bytes);

  std::size_t per_block_ = 1;  // images per block
  // Room for the image of End() and the images after it in the same block; 0: Append finds
  // its place the slow way (also after a cut or a clear).
  std::size_t left_in_block_ = 0;
  std::uint8_t* next_room_ = nullptr;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
};

}  // namespace dbe

// A byte per buffer number, zero unless set, for the few numbers one write operation touches.
// The marks cover a window of numbers that moves to where the next mark falls once the owner
// has cleared every mark (AllCleared), and widens only while marks are set: so the memory
// follows the span of numbers one operation touches, not the file's size. A BLOB file of
// millions of blocks, whose new blocks are always the highest numbers, costs a few thousand
// bytes, not a byte per block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dbe {

class THeldMarks {
 public:
  // Inline, as Set and Clear: every buffer a write operation gets asks, and every buffer it
  // keeps is marked and cleared again.
  std::uint8_t Get(std::int32_t number) const {
    const std::size_t at = IndexOf(number) - base_;  // wraps past the end below the window
    return at < marks_.size() ? marks_[at] : std::uint8_t{0};
  }
  // Requires: number >= 0 and mark != 0.
  void Set(std::int32_t number, std::uint8_t mark) {
    std::size_t at = IndexOf(number) - base_;
    if (at >= marks_.size() || movable_) at = Cover(number);
    marks_[at] = mark;
  }
  // The number's mark becomes zero.
  void Clear(std::int32_t number) {
    const std::size_t at = IndexOf(number) - base_;
    if (at < marks_.size()) marks_[at] = 0;
  }
  // Every mark set was cleared again (the operation ended): the next Set may move the window.
  void AllCleared();
  // Bytes the marks take, for tests.
  std::size_t RoomBytes() const { return marks_.capacity(); }
  // A window moved with none set is cut back to kStep numbers when its room passed this, so
  // that one wide operation does not leave its room behind.
  static constexpr std::size_t kKeptMarks = 64 * 1024;

 private:
  // Windows start at and grow by whole steps of this many numbers.
  static constexpr std::size_t kStep = 4096;

  static std::size_t IndexOf(std::int32_t number) {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(number));
  }
  // The window moved or widened to hold the number; where the number lies in it. Clears
  // movable_.
  std::size_t Cover(std::int32_t number);

  std::size_t base_ = 0;             // the number of marks_[0]
  std::vector<std::uint8_t> marks_;
  bool movable_ = false;             // every mark is zero: the window may move
};

}  // namespace dbe

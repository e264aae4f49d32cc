// A byte per buffer number, zero unless set, for the few numbers one write operation touches.
// Marks live in pages of kPageMarks numbers, made when a number in them is first marked; a page
// whose marks are all cleared again becomes a spare for the next. So the memory follows the
// numbers in use, not the file's size: a BLOB file of millions of blocks, whose new blocks are
// always the highest numbers, costs a page or two, not a byte per block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dbe {

class THeldMarks {
 public:
  // Inline: every buffer a write operation gets asks.
  std::uint8_t Get(std::int32_t number) const {
    const auto at = static_cast<std::size_t>(static_cast<std::uint32_t>(number));
    const std::size_t page = at >> kPageBits;
    if (page >= pages_.size() || pages_[page] == nullptr) return 0;
    return pages_[page]->Marks[at & kPageMask];
  }
  // Requires: number >= 0 and mark != 0.
  void Set(std::int32_t number, std::uint8_t mark);
  // The number's mark becomes zero; its page becomes a spare when no mark is left in it.
  void Clear(std::int32_t number);

 private:
  static constexpr std::size_t kPageBits = 12;
  static constexpr std::size_t kPageMarks = std::size_t{1} << kPageBits;
  static constexpr std::size_t kPageMask = kPageMarks - 1;
  // Pages kept for reuse beyond those in use: an operation clears and sets again the marks of
  // the file's end at every row.
  static constexpr std::size_t kSparePages = 4;

  struct TMarkPage {
    std::array<std::uint8_t, kPageMarks> Marks{};
    std::size_t Set = 0;  // marks that are not zero
  };

  std::vector<std::unique_ptr<TMarkPage>> pages_;  // by number >> kPageBits; nullptr: all zero
  std::vector<std::unique_ptr<TMarkPage>> spares_;  // all zero
};

}  // namespace dbe

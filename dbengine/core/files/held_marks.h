// A byte per buffer number, zero unless set, for the few numbers one write operation touches.
// Marks live in pages of kPageMarks numbers, made when a number in them is first marked; once
// more than kKeptPages are made, those whose marks were all cleared again are freed. So the
// memory follows the numbers in use, not the file's size: a BLOB file of millions of blocks,
// whose new blocks are always the highest numbers, costs a few pages, not a byte per block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dbe {

class THeldMarks {
 public:
  // Inline, as Set and Clear: every buffer a write operation gets asks, and every buffer it
  // keeps is marked and cleared again.
  std::uint8_t Get(std::int32_t number) const {
    const TMarkPage* page = PageOf(number);
    return page != nullptr ? page->Marks[SlotOf(number)] : std::uint8_t{0};
  }
  // Requires: number >= 0 and mark != 0.
  void Set(std::int32_t number, std::uint8_t mark) {
    TMarkPage* page = PageOf(number);
    if (page == nullptr) page = &MakePage(number);
    std::uint8_t& slot = page->Marks[SlotOf(number)];
    if (slot == 0) ++page->Set;
    slot = mark;
  }
  // The number's mark becomes zero.
  void Clear(std::int32_t number) {
    TMarkPage* page = PageOf(number);
    if (page == nullptr) return;
    std::uint8_t& slot = page->Marks[SlotOf(number)];
    if (slot == 0) return;
    slot = 0;
    --page->Set;
  }
  // Pages of marks held now, for tests.
  std::size_t PagesMade() const { return made_; }
  static constexpr std::size_t kPageBits = 12;
  // Pages made before a new one frees those left without marks: a sweep of the page list once
  // per kPageMarks new numbers at most, when an operation walks on through a growing file.
  static constexpr std::size_t kKeptPages = 8;

 private:
  static constexpr std::size_t kPageMarks = std::size_t{1} << kPageBits;

  struct TMarkPage {
    std::array<std::uint8_t, kPageMarks> Marks{};
    std::size_t Set = 0;  // marks that are not zero
  };

  static std::size_t IndexOf(std::int32_t number) {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(number));
  }
  static std::size_t SlotOf(std::int32_t number) { return IndexOf(number) & (kPageMarks - 1); }
  TMarkPage* PageOf(std::int32_t number) const {
    const std::size_t page = IndexOf(number) >> kPageBits;
    return page < pages_.size() ? pages_[page].get() : nullptr;
  }
  // The number's page, all zero. Requires: it has none.
  TMarkPage& MakePage(std::int32_t number);

  std::vector<std::unique_ptr<TMarkPage>> pages_;  // by number >> kPageBits; nullptr: all zero
  std::size_t made_ = 0;                            // pages that are not nullptr
};

}  // namespace dbe

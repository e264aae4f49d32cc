/*
 * Keeps record bits in 32-bit words and handles them a word at a time where it can. The code
 * relies on two rules: the bits past count_ in the last word in use are zero, and so are the
 * allocated words past words_. Growth, counting and the searches depend on them, so an operation
 * that may set such bits masks the last word afterwards. Changes mark set_count_ as unknown, and
 * CountSet recounts when next asked.
 */
#include "dbengine/core/base/data_bitmap.h"

#include <algorithm>
#include <bit>
#include <span>

#include "dbengine/core/base/word_bit_count.h"

namespace dbe {
namespace {

constexpr std::int32_t kBitsPerWord = 32;

// Record 32 is the last of word 0 and record 33 the first of word 1.
std::size_t WordOf(std::int32_t record) {
  return static_cast<std::size_t>(record - 1) / kBitsPerWord;
}

std::uint32_t MaskOf(std::int32_t record) {
  return std::uint32_t{1} << ((record - 1) % kBitsPerWord);
}

// Bits 0..bits-1 of a word (bits 1..32).
std::uint32_t LowBits(std::int32_t bits) {
  // Shifting by 32 would be undefined, so a full word is its own case. Zero bits give an empty
  // mask, which FindNextNth needs when it starts at the first bit of a word.
  return bits >= kBitsPerWord ? ~std::uint32_t{0} : (std::uint32_t{1} << bits) - 1;
}

}  // namespace

std::uint32_t TDataBitmap::LastWordMask() const {
  // A tail of 0 means that the last word is full, not empty: 64 records fill two words exactly.
  return tail_ == 0 ? ~std::uint32_t{0} : LowBits(tail_);
}

void TDataBitmap::SetBitCount(std::int32_t n) {
  n = std::max(n, 0);
  if (n == count_) return;
  set_count_ = kUnknownCount;
  const std::int32_t old_count = count_;
  const std::int32_t old_words = words_;
  count_ = n;
  // For 70 records the tail is 6, the rounded count 96 and the words 3.
  tail_ = n % kBitsPerWord;
  rounded_count_ = (n + kBitsPerWord - 1) / kBitsPerWord * kBitsPerWord;
  words_ = rounded_count_ / kBitsPerWord;
  // Words kept from an earlier, larger size are reused as they are; the shrink below has already
  // zeroed them.
  if (bits_.size() < static_cast<std::size_t>(words_)) bits_.resize(words_, 0);
  if (n < old_count) {
    std::fill(bits_.begin() + words_, bits_.begin() + old_words, 0);
    if (words_ > 0) bits_[words_ - 1] &= LastWordMask();
  }
}

// Requires 1 <= record <= count_, as IsSet does. A bit set past the count would break the zero
// rule that the searches rely on.
void TDataBitmap::Include(std::int32_t record) {
  bits_[WordOf(record)] |= MaskOf(record);
  set_count_ = kUnknownCount;
}

void TDataBitmap::Exclude(std::int32_t record) {
  bits_[WordOf(record)] &= ~MaskOf(record);
  set_count_ = kUnknownCount;
}

void TDataBitmap::ExcludeRange(std::int32_t first, std::int32_t last) {
  first = std::max(first, 1);
  last = std::min(last, count_);
  if (first > last) return;
  const std::size_t first_word = WordOf(first);
  const std::size_t last_word = WordOf(last);
  // The bits of the first word from first on, and of the last word up to last.
  const std::uint32_t from_first = ~(MaskOf(first) - 1U);
  // For records 3..5 from_first is ~3 and to_last is 31; together they select 28, which is bits 2
  // to 4.
  const std::uint32_t to_last = MaskOf(last) | (MaskOf(last) - 1U);
  if (first_word == last_word) {
    bits_[first_word] &= ~(from_first & to_last);
  } else {
    bits_[first_word] &= ~from_first;
    std::fill(bits_.begin() + static_cast<std::ptrdiff_t>(first_word) + 1,
              bits_.begin() + static_cast<std::ptrdiff_t>(last_word), 0U);
    bits_[last_word] &= ~to_last;
  }
  set_count_ = kUnknownCount;
}

std::int32_t TDataBitmap::CountSet() const {
  if (set_count_ == kUnknownCount) {
    // Whole words can be counted, because the bits past the count are zero.
    set_count_ = static_cast<std::int32_t>(
        CountSetBits(std::span(bits_.data(), static_cast<std::size_t>(words_))));
  }
  return set_count_;
}

// Skips whole words by their number of set bits. With records 2, 40 and 41 set, n = 0 and k = 3,
// word 0 holds one, so k becomes 2 and the search goes on at record 33. In word 1 the lowest set
// bit (7) is dropped, bit 8 remains, and n becomes 32 + 8 + 1 = 41.
bool TDataBitmap::FindNextNth(std::int32_t& n, std::int32_t k) const {
  if (k < 1 || n >= count_) return false;
  std::int32_t record = std::max(n, 0) + 1;  // the first record to look at
  while (record <= count_) {
    const std::size_t w = WordOf(record);
    // The bits of this word from record onwards.
    std::uint32_t word = bits_[w] & ~LowBits((record - 1) % kBitsPerWord);
    // For k = 1 it is enough to know that the word has a set bit, so the count is spared.
    const std::int32_t in_word = word == 0 ? 0 : k == 1 ? 1 : std::popcount(word);
    if (in_word >= k) {
      for (std::int32_t i = 1; i < k; ++i) word &= word - 1;  // drop the lowest set bits
      n = static_cast<std::int32_t>(w) * kBitsPerWord + std::countr_zero(word) + 1;
      return true;
    }
    k -= in_word;
    record = static_cast<std::int32_t>(w + 1) * kBitsPerWord + 1;
  }
  return false;
}

std::int32_t TDataBitmap::LastOfRun(std::int32_t record) const {
  std::int32_t last = record;
  while (last < count_) {
    // The bits from record last + 1 on, to the end of its word: a zero ends the run (the bits
    // past the count are zero).
    const auto shift = static_cast<std::uint32_t>(last % kBitsPerWord);
    // The shift brings in zeros from the top, so the ones counted cannot exceed the bits left in
    // the word. With 30..35 set and record 30, word 0 gives 2, reaching its end at 32, and word 1
    // gives 3, ending the run at 35.
    const auto ones = static_cast<std::int32_t>(std::countr_one(bits_[WordOf(last + 1)] >> shift));
    last += ones;
    if (ones < kBitsPerWord - static_cast<std::int32_t>(shift)) break;
  }
  return std::min(last, count_);
}

// Mirrors FindNextNth: it keeps the low bits of the word and drops set bits from the top. A start
// beyond the count is brought back to the last record.
bool TDataBitmap::FindPriorNth(std::int32_t& n, std::int32_t k) const {
  if (k < 1 || n <= 1) return false;
  std::int32_t record = std::min(n - 1, count_);  // the last record to look at
  while (record >= 1) {
    const std::size_t w = WordOf(record);
    // The bits of this word up to record.
    const std::uint32_t word = bits_[w] & LowBits((record - 1) % kBitsPerWord + 1);
    const std::int32_t in_word = word == 0 ? 0 : k == 1 ? 1 : std::popcount(word);
    if (in_word >= k) {
      std::uint32_t rest = word;
      for (std::int32_t i = 1; i < k; ++i)
        rest &= ~(std::uint32_t{0x80000000} >> std::countl_zero(rest));
      n = static_cast<std::int32_t>(w) * kBitsPerWord +
          (kBitsPerWord - 1 - std::countl_zero(rest)) + 1;
      return true;
    }
    k -= in_word;
    // The last record of the word before; for word 0 this is 0, which ends the loop.
    record = static_cast<std::int32_t>(w) * kBitsPerWord;
  }
  return false;
}

void TDataBitmap::AndWith(const TDataBitmap& other) {
  set_count_ = kUnknownCount;
  const std::int32_t words = std::min(words_, other.words_);
  for (std::int32_t w = 0; w < words; ++w) bits_[w] &= other.bits_[w];
  if (words_ > 0) bits_[words_ - 1] &= LastWordMask();
}

void TDataBitmap::OrWith(const TDataBitmap& other) {
  set_count_ = kUnknownCount;
  const std::int32_t words = std::min(words_, other.words_);
  for (std::int32_t w = 0; w < words; ++w) bits_[w] |= other.bits_[w];
  if (words_ > 0) bits_[words_ - 1] &= LastWordMask();
}

void TDataBitmap::Invert() {
  set_count_ = kUnknownCount;
  for (std::int32_t w = 0; w < words_; ++w) bits_[w] = ~bits_[w];
  // Inverting also turned on the spare bits past the count, so they are cleared again.
  if (words_ > 0) bits_[words_ - 1] &= LastWordMask();
}

void TDataBitmap::SetAll() {
  set_count_ = kUnknownCount;
  std::fill(bits_.begin(), bits_.begin() + words_, ~std::uint32_t{0});
  if (words_ > 0) bits_[words_ - 1] &= LastWordMask();
}

void TDataBitmap::ClearAll() {
  std::fill(bits_.begin(), bits_.end(), 0);
  set_count_ = 0;
}

void TDataBitmap::AssignBitmap(const TDataBitmap& other) {
  // SetBitCount returns early when the counts already match, so the old total must be discarded
  // here.
  set_count_ = kUnknownCount;
  SetBitCount(other.count_);
  const std::size_t words = std::min(bits_.size(), other.bits_.size());
  // The two allocations may differ in size, but both cover words_, and what lies past it is zero
  // on either side.
  std::copy(other.bits_.begin(), other.bits_.begin() + words, bits_.begin());
  if (words_ > 0) bits_[words_ - 1] &= LastWordMask();
}

}  // namespace dbe

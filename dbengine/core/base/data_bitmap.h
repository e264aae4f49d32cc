// A bitmap of one bit per record: record n (1-based) is bit (n - 1) % 32 of 32-bit word
// (n - 1) / 32. It grows on demand and never gives memory back; the bits beyond Count in the
// last word are kept 0. Not thread-safe: its owner serialises access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dbe {

class TDataBitmap {
 public:
  TDataBitmap() = default;

  // Covers records 1..n; a shrink clears every bit above the new count.
  void SetBitCount(std::int32_t n);

  // Requires: 1 <= record <= Count(). Inline: walks test a bit per key they pass.
  bool IsSet(std::int32_t record) const {
    const auto bit = static_cast<std::uint32_t>(record - 1);
    return ((bits_[bit / 32] >> (bit % 32)) & 1U) != 0;
  }
  // The position in records of the first record whose bit is set, records outside 1..Count()
  // passed over; records.size() when there is none. Inline: a walk along an index passes most
  // of its keys by this test.
  std::size_t FindFirstSet(std::span<const std::int32_t> records) const {
    const std::uint32_t* words = bits_.data();
    const auto count = static_cast<std::uint32_t>(count_);
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Record 0 and negative ones wrap to bits far above the count.
      const std::uint32_t bit = static_cast<std::uint32_t>(records[i]) - 1U;
      if (bit < count && ((words[bit / 32] >> (bit % 32)) & 1U) != 0) return i;
    }
    return records.size();
  }
  void Include(std::int32_t record);
  void Exclude(std::int32_t record);
  // Clears the records first..last that lie within 1..Count(), a word at a time.
  void ExcludeRange(std::int32_t first, std::int32_t last);

  // Counted once per change: a walk asks for it on every run over an unchanged view.
  std::int32_t CountSet() const;

  // The k-th (k >= 1) set record after / before n (record 0 and Count + 1 are allowed starts).
  // True and n := that record, or false with n unchanged when there is none within 1..Count.
  bool FindNextNth(std::int32_t& n, std::int32_t k) const;
  bool FindNext(std::int32_t& n) const { return FindNextNth(n, 1); }
  bool FindPriorNth(std::int32_t& n, std::int32_t k) const;
  bool FindPrior(std::int32_t& n) const { return FindPriorNth(n, 1); }

  // The last record of the run of set records that starts at record, a word at a time.
  // Requires: IsSet(record).
  std::int32_t LastOfRun(std::int32_t record) const;

  // Requires: the other bitmap has the same count (only the common words are combined).
  void AndWith(const TDataBitmap& other);
  void OrWith(const TDataBitmap& other);
  void Invert();
  void SetAll();
  void ClearAll();

  void AssignBitmap(const TDataBitmap& other);

  std::int32_t Count() const { return count_; }
  std::int32_t RoundedCount() const { return rounded_count_; }
  std::int32_t Tail() const { return tail_; }
  std::int32_t Words() const { return words_; }
  std::int32_t Allocated() const { return static_cast<std::int32_t>(bits_.size() * 4); }

 private:
  // The bits of the last word that belong to records.
  std::uint32_t LastWordMask() const;

  std::vector<std::uint32_t> bits_;
  std::int32_t count_ = 0;
  std::int32_t rounded_count_ = 0;
  std::int32_t tail_ = 0;
  std::int32_t words_ = 0;
  mutable std::int32_t set_count_ = 0;  // kUnknownCount once a change makes it stale
  static constexpr std::int32_t kUnknownCount = -1;
};

}  // namespace dbe
